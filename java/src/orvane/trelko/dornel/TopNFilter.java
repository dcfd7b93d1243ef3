package orvane.trelko.dornel;

/** Keeps the n rows with the highest values. */
public class TopNFilter extends Filter {
    int n;

    public TopNFilter(DataItem dataItem, int n) {
        super(dataItem);
        this.n = n;
    }

    public native boolean nCreate(CallResult result);
}
