package orvane.trelko.dornel;

/** A statistic type by its id (value, rate or average, per sample or per session). */
public class StatType {
    final int id;

    public StatType(int id) {
        this.id = id;
    }

    public int getId() {
        return id;
    }
}
