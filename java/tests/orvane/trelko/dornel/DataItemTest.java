package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class DataItemTest {
    private static DataItem item(int name, int stat) {
        View view = new View(Sim.monitor(), "test");
        return new DataItem(view, new DataItemName(name), new StatType(stat));
    }

    @ParameterizedTest(name = "name {0} stat {1}")
    @CsvSource({
        // name, statistic type, data type code
        "19, 1, 1", // login name: text
        "1, 1, 6", // spid: 32-bit integer
        "32, 1, 3", // CPU busy percent: double
        "17, 1, 4", // process state: enumeration
        "1, 3, 0", // no rate of a spid
    })
    void readsTheDataTypeCode(int name, int stat, int code) {
        DataItem d = item(name, stat);
        d.typeCode = -1;
        CallResult r = new CallResult();
        assertTrue(d.nUpdateDITypeCode(r));
        assertEquals(0, r.resultCode);
        assertEquals(code, d.getTypeCode());
    }

    @ParameterizedTest(name = "name {0} stat {1}")
    @CsvSource({"999, 1", "-1, 1", "19, 9"})
    void refusesAPairOutOfRangeAndKeepsTheCode(int name, int stat) {
        DataItem d = item(name, stat);
        d.typeCode = 42;
        CallResult r = new CallResult();
        assertFalse(d.nUpdateDITypeCode(r));
        assertEquals(1, r.resultCode);
        assertEquals(42, d.getTypeCode());
    }

    @Test
    void refusesAMissingNameOrStatisticType() {
        View view = new View(Sim.monitor(), "test");
        for (DataItem d : new DataItem[] {
                new DataItem(view, null, new StatType(1)), new DataItem(view, new DataItemName(19), null)}) {
            CallResult r = new CallResult();
            assertFalse(d.nUpdateDITypeCode(r));
            assertEquals(8, r.resultCode);
        }
    }
}
