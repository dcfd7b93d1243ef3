package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

class ErrorBufferTest {
    private static final int INVALID_PARAMETER = 8;

    @Test
    void keepsTheFirstTenOfElevenErrors() {
        CallResult r = new CallResult();
        assertFalse(BridgeProbe.reportErrors(11, r));
        assertEquals(1, r.resultCode);
        assertEquals(10, r.errorCount);
        for (int i = 0; i < 10; i++) {
            assertEquals(INVALID_PARAMETER, r.codes[i]);
            assertEquals("Invalid parameter specified.", r.messages[i]);
            assertTrue(r.severities[i] > 0);
        }
    }

    @Test
    void theNextCallStartsEmpty() {
        assertFalse(BridgeProbe.reportErrors(11, new CallResult()));
        CallResult r = new CallResult();
        assertTrue(BridgeProbe.reportErrors(0, r));
        assertEquals(0, r.resultCode);
        assertEquals(0, r.errorCount);
        assertNull(r.messages[0]);
    }

    @Test
    void writesNoMoreEntriesThanTheArraysHold() {
        CallResult r = new CallResult();
        r.messages = new String[3];
        r.severities = new int[2];
        assertFalse(BridgeProbe.reportErrors(5, r));
        assertEquals(2, r.errorCount);
        assertEquals(INVALID_PARAMETER, r.codes[1]);
        assertEquals(0, r.codes[2]);
        assertNull(r.messages[2]);
    }

    @Test
    void missingArraysTakeNoErrorsButTheResultCode() {
        CallResult r = new CallResult();
        r.codes = null;
        assertFalse(BridgeProbe.reportErrors(3, r));
        assertEquals(1, r.resultCode);
        assertEquals(0, r.errorCount);
    }

    @Test
    void eachThreadKeepsItsOwnErrors() throws Exception {
        CallResult[] results = new CallResult[4];
        Thread[] threads = new Thread[results.length];
        for (int t = 0; t < threads.length; t++) {
            final int count = t + 1;
            results[t] = new CallResult();
            final CallResult r = results[t];
            threads[t] = new Thread(() -> {
                for (int i = 0; i < 50; i++) {
                    BridgeProbe.reportErrors(count, r);
                    if (r.errorCount != count) {
                        return;
                    }
                }
            });
        }
        for (Thread t : threads) {
            t.start();
        }
        for (Thread t : threads) {
            t.join();
        }
        for (int t = 0; t < results.length; t++) {
            assertEquals(t + 1, results[t].errorCount);
        }
    }
}
