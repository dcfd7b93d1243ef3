package orvane.trelko.dornel;

/** Keeps the rows whose enumeration code is one of the values (include) or none of them. */
public class EnumListFilter extends Filter {
    boolean include;
    int[] values;

    public EnumListFilter(DataItem dataItem, boolean include, int[] values) {
        super(dataItem);
        this.include = include;
        this.values = values;
    }

    /** Creates the filter from the first count values. */
    public native boolean nCreate(int count, CallResult result);
}
