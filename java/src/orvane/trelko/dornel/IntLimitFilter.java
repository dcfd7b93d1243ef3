package orvane.trelko.dornel;

/** Keeps the rows whose integer value is at least (atLeast) or at most the limit. */
public class IntLimitFilter extends Filter {
    int limit;
    boolean atLeast;

    public IntLimitFilter(DataItem dataItem, int limit, boolean atLeast) {
        super(dataItem);
        this.limit = limit;
        this.atLeast = atLeast;
    }

    public native boolean nCreate(CallResult result);
}
