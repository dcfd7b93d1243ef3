package orvane.trelko.dornel;

/** The simulated servers of sim/interfaces (ORVANE points at it) and their demo login. */
final class Sim {
    static final String VELKOR = "VELKOR_SIM";
    static final String USER = "monitor";
    static final String PASSWORD = "monitor";

    private Sim() {}

    static Cnxn monitor() {
        return new Cnxn(VELKOR, USER, PASSWORD);
    }
}
