package orvane.trelko.dornel;

/** Keeps the rows whose integer value lies from low to high. */
public class IntRangeFilter extends Filter {
    int low;
    int high;

    public IntRangeFilter(DataItem dataItem, int low, int high) {
        super(dataItem);
        this.low = low;
        this.high = high;
    }

    public native boolean nCreate(CallResult result);
}
