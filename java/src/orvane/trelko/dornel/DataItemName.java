package orvane.trelko.dornel;

/** A data item name by its id. */
public class DataItemName {
    final int id;

    public DataItemName(int id) {
        this.id = id;
    }

    public int getId() {
        return id;
    }
}
