package orvane.trelko.dornel;

/** A client of the monitoring library: the server it monitors and the login it uses. */
public class Cnxn {
    int clientId;
    String serverName;
    String userName;
    String password;

    static {
        NativeLibrary.load();
    }

    public Cnxn(String serverName, String userName, String password) {
        this.serverName = serverName;
        this.userName = userName;
        this.password = password;
    }

    /** The library's client id while connected, otherwise 0. */
    public int getClientId() {
        return clientId;
    }

    /** Makes a client and connects it; on success the client id is set. */
    public native boolean nConnect(CallResult result);

    /** Closes and removes the client; on success the client id becomes 0. */
    public native boolean nDrop(CallResult result);

    /** Takes a new sample for every view of the client. */
    public native boolean nRefresh(CallResult result);
}
