package orvane.trelko.dornel;

/**
 * What a native method leaves behind: the library's result code and the errors it reported during
 * the call (at most {@link #MAX_ERRORS}).
 */
public class CallResult {
    public static final int MAX_ERRORS = 10;

    public int resultCode;
    public int errorCount;
    public String[] messages = new String[MAX_ERRORS];
    public int[] codes = new int[MAX_ERRORS];
    public int[] sources = new int[MAX_ERRORS];
    public int[] functionIds = new int[MAX_ERRORS];
    public int[] severities = new int[MAX_ERRORS];
    public int[] mappedSeverities = new int[MAX_ERRORS];

    static {
        NativeLibrary.load();
    }
}
