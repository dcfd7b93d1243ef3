package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

class CountTest {
    private static final int INVALID_PARAMETER = 8;

    @Test
    void countsFromOneToTheArrayLengthPass() {
        Object[] arrays = {new int[3], new double[3], new String[3]};
        for (Object a : arrays) {
            for (int count = 1; count <= 3; count++) {
                assertEquals(0, BridgeProbe.checkCount(count, a));
            }
        }
    }

    @Test
    void countsLongerThanTheirArraysAreRefused() {
        Object[] arrays = {new int[3], new double[3], new String[3]};
        for (Object a : arrays) {
            assertEquals(INVALID_PARAMETER, BridgeProbe.checkCount(4, a));
            assertEquals(INVALID_PARAMETER, BridgeProbe.checkCount(Integer.MAX_VALUE, a));
        }
    }

    @Test
    void emptyCountsAndMissingArraysAreRefused() {
        assertEquals(INVALID_PARAMETER, BridgeProbe.checkCount(0, new int[3]));
        assertEquals(INVALID_PARAMETER, BridgeProbe.checkCount(-1, new int[3]));
        assertEquals(INVALID_PARAMETER, BridgeProbe.checkCount(1, null));
        assertEquals(INVALID_PARAMETER, BridgeProbe.checkCount(1, new int[0]));
    }
}
