package orvane.trelko.dornel;

/**
 * Test natives that drive the bridge's own pieces (error buffer, result writer, text conversions,
 * count check) where no native method of the library reaches them on demand.
 */
final class BridgeProbe {
    static {
        NativeLibrary.load();
        System.loadLibrary("vkl_bridge_probe");
    }

    private BridgeProbe() {}

    /** The converter id the bridge picks for a client character set name. */
    static native int converterId(String name);

    /** A String's bytes in the named client character set. */
    static native byte[] toClient(String charset, String text);

    /** A String made of bytes in the named client character set. */
    static native String fromClient(String charset, byte[] bytes);

    /** One call in which a client of the bridge reports count errors. */
    static native boolean reportErrors(int count, CallResult result);

    /** The bridge's check of a count against its array (0 or 8). */
    static native int checkCount(int count, Object array);
}
