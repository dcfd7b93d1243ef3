package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class CnxnTest {
    @Test
    void connectsAndDrops() {
        Cnxn cnxn = Sim.monitor();
        CallResult r = new CallResult();
        assertTrue(cnxn.nConnect(r));
        assertEquals(0, r.resultCode);
        assertEquals(0, r.errorCount);
        assertNotEquals(0, cnxn.getClientId());

        CallResult d = new CallResult();
        assertTrue(cnxn.nDrop(d));
        assertEquals(0, d.resultCode);
        assertEquals(0, cnxn.getClientId());
    }

    @Test
    void eachConnectGetsItsOwnClient() {
        Cnxn first = Sim.monitor();
        Cnxn second = Sim.monitor();
        assertTrue(first.nConnect(new CallResult()));
        assertTrue(second.nConnect(new CallResult()));
        assertNotEquals(first.getClientId(), second.getClientId());
        assertTrue(first.nDrop(new CallResult()));
        assertTrue(second.nDrop(new CallResult()));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        // case, server, user, password, first code, its source, its raw and mapped
        // severities, second code
        "wrong password, VELKOR_SIM, monitor, wrong, 3, 3, 4, 3, 4",
        "unknown server, NO_SUCH_SERVER, monitor, monitor, 2, 3, 4, 3, 4",
        // The Zarnex Server's error keeps its own severity beside the library's scale.
        "not a Velkor Server, ZARNEX_SIM, monitor, monitor, 2812, 4, 16, 3, 5",
    })
    void failedConnectReportsItsErrorsAndKeepsNoClient(String name, String server, String user,
            String password, int first, int source, int severity, int mapped, int second) {
        Cnxn cnxn = new Cnxn(server, user, password);
        CallResult r = new CallResult();
        assertFalse(cnxn.nConnect(r));
        assertEquals(1, r.resultCode);
        assertEquals(0, cnxn.getClientId());
        // What the clean-up after the failure reports is not the caller's.
        assertEquals(2, r.errorCount);
        assertEquals(first, r.codes[0]);
        assertEquals(source, r.sources[0]);
        assertEquals(severity, r.severities[0]);
        assertEquals(mapped, r.mappedSeverities[0]);
        assertEquals(second, r.codes[1]);
        assertFalse(r.messages[0].isEmpty());
        assertTrue(r.messages[1].startsWith("Unable to connect to "), r.messages[1]);
        assertEquals(null, r.messages[2]);
    }

    @Test
    void aFailedConnectLeavesNoClientBehind() {
        Cnxn failed = new Cnxn(Sim.VELKOR, Sim.USER, "wrong");
        assertFalse(failed.nConnect(new CallResult()));
        Cnxn good = Sim.monitor();
        assertTrue(good.nConnect(new CallResult()));
        // Client ids are handed out in turn: the failed connect's client had the one before.
        Cnxn ghost = Sim.monitor();
        ghost.clientId = good.getClientId() - 1;
        CallResult r = new CallResult();
        assertFalse(ghost.nDrop(r));
        assertEquals(10, r.resultCode);
        assertTrue(good.nDrop(new CallResult()));
    }

    @Test
    void missingLoginTextsFailTheConnect() {
        Cnxn cnxn = new Cnxn(null, null, null);
        CallResult r = new CallResult();
        assertFalse(cnxn.nConnect(r));
        assertNotEquals(0, r.resultCode);
        assertEquals(0, cnxn.getClientId());
    }

    @Test
    void droppingTwiceFailsWithAnUnknownClient() {
        Cnxn cnxn = Sim.monitor();
        assertTrue(cnxn.nConnect(new CallResult()));
        assertTrue(cnxn.nDrop(new CallResult()));
        CallResult r = new CallResult();
        assertFalse(cnxn.nDrop(r));
        assertEquals(10, r.resultCode);
        assertEquals(0, r.errorCount);
    }

    @Test
    void withoutAResultObjectNothingHappens() {
        Cnxn cnxn = Sim.monitor();
        assertFalse(cnxn.nConnect(null));
        assertEquals(0, cnxn.getClientId());
        assertFalse(cnxn.nDrop(null));
    }

    @Test
    void nonAsciiLoginTextsReachTheServerAndFailCleanly() {
        Cnxn cnxn = new Cnxn(Sim.VELKOR, "m\u00f6nitor", "pa\u00df\u20ac");
        CallResult r = new CallResult();
        assertFalse(cnxn.nConnect(r));
        assertEquals(1, r.resultCode);
        assertEquals(3, r.codes[0]);
    }
}
