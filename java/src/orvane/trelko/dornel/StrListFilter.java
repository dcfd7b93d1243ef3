package orvane.trelko.dornel;

/** Keeps the rows whose text matches one of the values (include) or none of them. */
public class StrListFilter extends Filter {
    boolean include;
    /** The console's own caption of the filter; the library does not read it. */
    String label;
    String[] values;

    public StrListFilter(DataItem dataItem, boolean include, String[] values) {
        super(dataItem);
        this.include = include;
        this.values = values;
    }

    /** Creates the filter from the first count values. */
    public native boolean nCreate(int count, CallResult result);
}
