package orvane.trelko.dornel;

/** Loads the monitoring library once, before the first native method of any class runs. */
final class NativeLibrary {
    static {
        System.loadLibrary("vkl");
    }

    private NativeLibrary() {}

    /** Runs the class's static initialiser, nothing more. */
    static void load() {}
}
