package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ViewTest {
    static final int SPID = 1;
    static final int CUR_PROC_STATE = 38;
    static final int LOGIN_NAME = 19;
    static final int CPU_PCT = 33;
    static final int SAMPLE = 1;

    private Cnxn cnxn;
    private View view;

    @BeforeEach
    void connect() {
        cnxn = Sim.monitor();
        assertTrue(cnxn.nConnect(new CallResult()));
        view = new View(cnxn, "processes");
    }

    @AfterEach
    void drop() {
        if (view.getViewId() != 0) assertTrue(view.nDrop(new CallResult()));
        CallResult r = new CallResult();
        assertTrue(cnxn.nDrop(r));
        assertEquals(0, cnxn.getClientId());
    }

    private DataItem item(int name) {
        return new DataItem(view, new DataItemName(name), new StatType(SAMPLE));
    }

    private void create(int... names) {
        int[] stats = new int[names.length];
        java.util.Arrays.fill(stats, SAMPLE);
        CallResult r = new CallResult();
        assertTrue(view.nCreate(names.length, names, stats, r), () -> "create: " + r.resultCode + " " + r.messages[0]);
        assertNotEquals(0, view.getViewId());
    }

    private int refresh() {
        CallResult r = new CallResult();
        assertTrue(cnxn.nRefresh(r), () -> "refresh: " + r.resultCode + " " + r.messages[0]);
        CallResult c = new CallResult();
        assertTrue(view.nUpdateRowCount(c));
        return view.getRowCount();
    }

    @Test
    void refreshedRowsReadBackThroughEachGetter() {
        create(SPID, LOGIN_NAME, CPU_PCT, CUR_PROC_STATE);
        int rows = refresh();
        assertTrue(rows > 0);
        DataItem spid = item(SPID), login = item(LOGIN_NAME), cpu = item(CPU_PCT),
                state = item(CUR_PROC_STATE);
        for (int row = 0; row < rows; ++row) {
            CallResult r = new CallResult();
            int id = spid.nGetLongValue(row, r);
            assertEquals(0, r.resultCode);
            assertTrue(id > 0);
            assertEquals(id, spid.nGetIntValue(row, r));
            assertEquals(0, r.resultCode);
            assertFalse(login.nGetStrValue(row, r).isEmpty());
            assertEquals(0, r.resultCode);
            double busy = cpu.nGetDoubleValue(row, r);
            assertEquals(0, r.resultCode);
            assertTrue(busy >= 0.0 && busy <= 100.0, () -> "cpu " + busy);
            state.nGetEnumValue(row, r);
            assertEquals(0, r.resultCode);
            state.nGetIntValue(row, r);
            assertEquals(0, r.resultCode);
        }
    }

    @Test
    void aGetterOfAnotherTypeIsRefused() {
        create(SPID, LOGIN_NAME, CPU_PCT, CUR_PROC_STATE);
        assertTrue(refresh() > 0);
        DataItem spid = item(SPID), login = item(LOGIN_NAME), cpu = item(CPU_PCT),
                state = item(CUR_PROC_STATE);
        CallResult r = new CallResult();
        assertEquals("", spid.nGetStrValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0, login.nGetIntValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0, login.nGetLongValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0.0, spid.nGetDoubleValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0, cpu.nGetEnumValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0, spid.nGetEnumValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0, state.nGetLongValue(0, r));
        assertEquals(18, r.resultCode);
        assertEquals(0, r.errorCount);
    }

    @Test
    void aRowThatDoesNotExistGivesTheEmptyStringAndTheViewsError() {
        create(SPID, LOGIN_NAME, CPU_PCT);
        int rows = refresh();
        CallResult r = new CallResult();
        assertEquals("", item(LOGIN_NAME).nGetStrValue(rows, r));
        assertEquals(1, r.resultCode);
        assertTrue(r.errorCount >= 1);
        assertFalse(r.messages[0].isEmpty());
        assertEquals(0, item(SPID).nGetLongValue(-1, r));
        assertEquals(1, r.resultCode);
    }

    @Test
    void anItemOutsideTheViewIsRefused() {
        create(SPID, CPU_PCT);
        refresh();
        CallResult r = new CallResult();
        assertEquals("", item(LOGIN_NAME).nGetStrValue(0, r));
        assertEquals(1, r.resultCode);
    }

    @Test
    void dropClearsTheIdAndASecondDropFails() {
        create(SPID, CPU_PCT);
        CallResult r = new CallResult();
        int id = view.getViewId();
        assertTrue(view.nDrop(r));
        assertEquals(0, view.getViewId());
        view.viewId = id;
        assertFalse(view.nDrop(r));
        assertEquals(1, r.resultCode);
        assertEquals(id, view.getViewId());
        assertFalse(view.nUpdateRowCount(r));
        view.viewId = 0;
    }

    @Test
    void countsOutsideTheArraysAreRefusedWithoutCallingTheLibrary() {
        int[] two = {SPID, LOGIN_NAME};
        int[] one = {SAMPLE};
        for (int count : new int[] {0, -1, 2, 3}) {
            CallResult r = new CallResult();
            assertFalse(view.nCreate(count, two, count == 2 ? one : new int[] {1, 1}, r));
            assertEquals(8, r.resultCode, () -> "count " + count);
            assertEquals(0, r.errorCount);
            assertEquals(0, view.getViewId());
        }
        CallResult r = new CallResult();
        assertFalse(view.nCreate(1, null, one, r));
        assertEquals(8, r.resultCode);
    }

    @Test
    void aBadItemIsTheLibrarysToRefuse() {
        CallResult r = new CallResult();
        assertFalse(view.nCreate(1, new int[] {999}, new int[] {SAMPLE}, r));
        assertEquals(1, r.resultCode);
        assertTrue(r.errorCount >= 1);
        assertEquals(0, view.getViewId());
    }

    @Test
    void aViewWithoutAClientAndARefreshOfAnUnknownClientFail() {
        View orphan = new View(null, "none");
        CallResult r = new CallResult();
        assertFalse(orphan.nCreate(1, new int[] {SPID}, new int[] {SAMPLE}, r));
        assertEquals(8, r.resultCode);
        Cnxn unknown = Sim.monitor();
        assertFalse(unknown.nRefresh(r));
        assertEquals(10, r.resultCode);
        assertFalse(unknown.nRefresh(null));
    }
}
