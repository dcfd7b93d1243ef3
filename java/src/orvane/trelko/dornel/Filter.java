package orvane.trelko.dornel;

/**
 * A filter on a data item of a view. Each kind creates itself from its own values (nCreate); on
 * success the filter id is set.
 */
public abstract class Filter {
    DataItem dataItem;
    int filterId;

    static {
        NativeLibrary.load();
    }

    protected Filter(DataItem dataItem) {
        this.dataItem = dataItem;
    }

    public int getFilterId() {
        return filterId;
    }

    /** Drops the filter; on success the filter id becomes 0. */
    public native boolean nDrop(CallResult result);
}
