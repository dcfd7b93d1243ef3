package orvane.trelko.dornel;

/** A view of a client: a set of data items whose rows each refresh fills. */
public class View {
    Cnxn cnxn;
    int viewId;
    /** The console's own caption of the view; the library does not read it. */
    String title;
    int rowCount;

    static {
        NativeLibrary.load();
    }

    public View(Cnxn cnxn, String title) {
        this.cnxn = cnxn;
        this.title = title;
    }

    public int getViewId() {
        return viewId;
    }

    public String getTitle() {
        return title;
    }

    /** The row count read by the last successful {@link #nUpdateRowCount}. */
    public int getRowCount() {
        return rowCount;
    }

    /** Creates the view from the first count (name, statistic type) pairs; sets the view id. */
    public native boolean nCreate(int count, int[] names, int[] statTypes, CallResult result);

    /** Drops the view; on success the view id becomes 0. */
    public native boolean nDrop(CallResult result);

    /** Reads the number of rows of the last refresh. */
    public native boolean nUpdateRowCount(CallResult result);
}
