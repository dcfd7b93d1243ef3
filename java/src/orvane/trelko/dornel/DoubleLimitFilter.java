package orvane.trelko.dornel;

/** Keeps the rows whose value is at least (atLeast) or at most the limit. */
public class DoubleLimitFilter extends Filter {
    double limit;
    boolean atLeast;

    public DoubleLimitFilter(DataItem dataItem, double limit, boolean atLeast) {
        super(dataItem);
        this.limit = limit;
        this.atLeast = atLeast;
    }

    public native boolean nCreate(CallResult result);
}
