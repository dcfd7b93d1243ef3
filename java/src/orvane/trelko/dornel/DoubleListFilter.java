package orvane.trelko.dornel;

/** Keeps the rows whose value is one of the values (include) or none of them. */
public class DoubleListFilter extends Filter {
    boolean include;
    double[] values;

    public DoubleListFilter(DataItem dataItem, boolean include, double[] values) {
        super(dataItem);
        this.include = include;
        this.values = values;
    }

    /** Creates the filter from the first count values. */
    public native boolean nCreate(int count, CallResult result);
}
