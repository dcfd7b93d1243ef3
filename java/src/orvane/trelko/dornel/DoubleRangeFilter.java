package orvane.trelko.dornel;

/** Keeps the rows whose value lies from low to high. */
public class DoubleRangeFilter extends Filter {
    double low;
    double high;

    public DoubleRangeFilter(DataItem dataItem, double low, double high) {
        super(dataItem);
        this.low = low;
        this.high = high;
    }

    public native boolean nCreate(CallResult result);
}
