package orvane.trelko.dornel;

/** A data item of a view: a name and a statistic type, and the data type they give. */
public class DataItem {
    View view;
    DataItemName name;
    StatType statType;
    int typeCode;

    static {
        NativeLibrary.load();
    }

    public DataItem(View view, DataItemName name, StatType statType) {
        this.view = view;
        this.name = name;
        this.statType = statType;
    }

    /** The data type code read by the last successful {@link #nUpdateDITypeCode}. */
    public int getTypeCode() {
        return typeCode;
    }

    /** Reads the data type code of the (name, statistic type) pair. */
    public native boolean nUpdateDITypeCode(CallResult result);

    /** The text value in a row; the empty String on failure. */
    public native String nGetStrValue(int row, CallResult result);

    /** The floating-point value in a row; 0.0 on failure. */
    public native double nGetDoubleValue(int row, CallResult result);

    /** The enumeration code in a row; 0 on failure. */
    public native int nGetEnumValue(int row, CallResult result);

    /** The integer value in a row; 0 on failure. */
    public native int nGetIntValue(int row, CallResult result);

    /** The 32-bit integer value in a row; 0 on failure. */
    public native int nGetLongValue(int row, CallResult result);
}
