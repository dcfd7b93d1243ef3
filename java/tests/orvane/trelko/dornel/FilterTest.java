package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.function.IntFunction;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class FilterTest {
    static final int SPID = 1;
    static final int LOGIN_NAME = 19;
    static final int CPU_PCT = 33;
    static final int CUR_PROC_STATE = 38;
    static final int SAMPLE = 1;

    private Cnxn cnxn;
    private View view;
    private DataItem spid, login, cpu, state;

    @BeforeEach
    void connect() {
        cnxn = Sim.monitor();
        assertTrue(cnxn.nConnect(new CallResult()));
        view = new View(cnxn, "processes");
        int[] names = {SPID, LOGIN_NAME, CPU_PCT, CUR_PROC_STATE};
        assertTrue(view.nCreate(names.length, names, new int[] {1, 1, 1, 1}, new CallResult()));
        spid = item(SPID);
        login = item(LOGIN_NAME);
        cpu = item(CPU_PCT);
        state = item(CUR_PROC_STATE);
    }

    @AfterEach
    void drop() {
        assertTrue(view.nDrop(new CallResult()));
        assertTrue(cnxn.nDrop(new CallResult()));
    }

    private DataItem item(int name) {
        return new DataItem(view, new DataItemName(name), new StatType(SAMPLE));
    }

    private int refresh() {
        CallResult r = new CallResult();
        assertTrue(cnxn.nRefresh(r), () -> "refresh: " + r.resultCode + " " + r.messages[0]);
        assertTrue(view.nUpdateRowCount(r));
        return view.getRowCount();
    }

    private <T> List<T> column(IntFunction<T> get) {
        int rows = refresh();
        List<T> values = new ArrayList<>();
        for (int row = 0; row < rows; ++row) values.add(get.apply(row));
        return values;
    }

    private List<Integer> spids() {
        return column(row -> spid.nGetLongValue(row, new CallResult()));
    }

    private List<Double> cpus() {
        return column(row -> cpu.nGetDoubleValue(row, new CallResult()));
    }

    private static void create(Filter f, boolean made) {
        CallResult r = new CallResult();
        boolean ok;
        if (f instanceof DoubleLimitFilter) ok = ((DoubleLimitFilter) f).nCreate(r);
        else if (f instanceof DoubleRangeFilter) ok = ((DoubleRangeFilter) f).nCreate(r);
        else if (f instanceof IntLimitFilter) ok = ((IntLimitFilter) f).nCreate(r);
        else if (f instanceof IntRangeFilter) ok = ((IntRangeFilter) f).nCreate(r);
        else if (f instanceof TopNFilter) ok = ((TopNFilter) f).nCreate(r);
        else if (f instanceof DoubleListFilter) ok = ((DoubleListFilter) f).nCreate(((DoubleListFilter) f).values.length, r);
        else if (f instanceof EnumListFilter) ok = ((EnumListFilter) f).nCreate(((EnumListFilter) f).values.length, r);
        else if (f instanceof IntListFilter) ok = ((IntListFilter) f).nCreate(((IntListFilter) f).values.length, r);
        else ok = ((StrListFilter) f).nCreate(((StrListFilter) f).values.length, r);
        assertEquals(made, ok, () -> "create: " + r.resultCode + " " + r.messages[0]);
        if (made) assertNotEquals(0, f.getFilterId());
    }

    @Test
    void intFiltersKeepTheirRows() {
        List<Integer> all = spids();
        assertTrue(all.size() >= 3, "the simulated server shows a few processes");
        int first = all.get(0), second = all.get(1);
        int low = Math.min(first, second), high = Math.max(first, second);

        IntListFilter list = new IntListFilter(spid, true, new int[] {first, second});
        create(list, true);
        // The simulated processes come and go between refreshes: each check is on the rows kept.
        List<Integer> kept = spids();
        assertTrue(kept.size() <= 2);
        for (int s : kept) assertTrue(s == first || s == second, () -> "spid " + s);
        assertTrue(list.nDrop(new CallResult()));
        assertEquals(0, list.getFilterId());

        IntListFilter not = new IntListFilter(spid, false, new int[] {first});
        create(not, true);
        assertFalse(spids().contains(first));
        assertTrue(not.nDrop(new CallResult()));

        IntRangeFilter range = new IntRangeFilter(spid, low, high);
        create(range, true);
        for (int s : spids()) assertTrue(s >= low && s <= high, () -> "spid " + s);
        assertTrue(range.nDrop(new CallResult()));

        IntLimitFilter atLeast = new IntLimitFilter(spid, high, true);
        create(atLeast, true);
        for (int s : spids()) assertTrue(s >= high, () -> "spid " + s);
        assertTrue(atLeast.nDrop(new CallResult()));

        IntLimitFilter atMost = new IntLimitFilter(spid, low, false);
        create(atMost, true);
        for (int s : spids()) assertTrue(s <= low, () -> "spid " + s);
        assertTrue(atMost.nDrop(new CallResult()));
        assertTrue(spids().size() > 1);
    }

    @Test
    void doubleFiltersAndTopNKeepTheirRows() {
        DoubleLimitFilter atLeast = new DoubleLimitFilter(cpu, 0.0, true);
        create(atLeast, true);
        assertFalse(cpus().isEmpty());
        assertTrue(atLeast.nDrop(new CallResult()));

        DoubleLimitFilter atMost = new DoubleLimitFilter(cpu, -1.0, false);
        create(atMost, true);
        assertEquals(0, cpus().size());
        assertTrue(atMost.nDrop(new CallResult()));

        DoubleRangeFilter range = new DoubleRangeFilter(cpu, 0.0, 100.0);
        create(range, true);
        for (double c : cpus()) assertTrue(c >= 0.0 && c <= 100.0, () -> "cpu " + c);
        assertTrue(range.nDrop(new CallResult()));

        DoubleListFilter none = new DoubleListFilter(cpu, true, new double[] {-5.0, -6.0});
        create(none, true);
        assertEquals(0, cpus().size());
        assertTrue(none.nDrop(new CallResult()));

        DoubleListFilter all = new DoubleListFilter(cpu, false, new double[] {-5.0});
        create(all, true);
        assertFalse(cpus().isEmpty());
        assertTrue(all.nDrop(new CallResult()));

        TopNFilter top = new TopNFilter(cpu, 1);
        create(top, true);
        assertEquals(1, cpus().size());
        assertTrue(top.nDrop(new CallResult()));
    }

    @Test
    void enumAndTextListsKeepTheirRows() {
        List<Integer> states = column(row -> state.nGetEnumValue(row, new CallResult()));
        int code = states.get(0);
        EnumListFilter sameState = new EnumListFilter(state, true, new int[] {code});
        create(sameState, true);
        List<Integer> kept = column(row -> state.nGetEnumValue(row, new CallResult()));
        for (int c : kept) assertEquals(code, c);
        assertTrue(sameState.nDrop(new CallResult()));
        EnumListFilter otherStates = new EnumListFilter(state, false, new int[] {code});
        create(otherStates, true);
        for (int c : column(row -> state.nGetEnumValue(row, new CallResult()))) assertNotEquals(code, c);
        assertTrue(otherStates.nDrop(new CallResult()));

        List<String> logins = column(row -> login.nGetStrValue(row, new CallResult()));
        String name = logins.get(0);
        StrListFilter same = new StrListFilter(login, true, new String[] {name});
        create(same, true);
        List<String> kept2 = column(row -> login.nGetStrValue(row, new CallResult()));
        assertFalse(kept2.isEmpty());
        for (String l : kept2) assertEquals(name, l);
        assertTrue(same.nDrop(new CallResult()));

        StrListFilter other = new StrListFilter(login, false, new String[] {name});
        create(other, true);
        for (String l : column(row -> login.nGetStrValue(row, new CallResult()))) assertNotEquals(name, l);
        assertTrue(other.nDrop(new CallResult()));
    }

    @Test
    void intFiltersRefuseAnItemThatIsNotAnInteger() {
        for (Filter f : new Filter[] {
                new IntLimitFilter(cpu, 1, true), new IntRangeFilter(login, 1, 2),
                new IntListFilter(cpu, true, new int[] {1})}) {
            CallResult r = new CallResult();
            boolean ok = f instanceof IntLimitFilter ? ((IntLimitFilter) f).nCreate(r)
                    : f instanceof IntRangeFilter ? ((IntRangeFilter) f).nCreate(r)
                    : ((IntListFilter) f).nCreate(1, r);
            assertFalse(ok);
            assertEquals(18, r.resultCode);
            assertEquals(0, r.errorCount);
            assertEquals(0, f.getFilterId());
        }
        // An enumeration is an integer kind.
        create(new IntListFilter(state, true, new int[] {1}), true);
    }

    @Test
    void countsOutsideTheArraysAreRefused() {
        for (int count : new int[] {0, -1, 3}) {
            CallResult r = new CallResult();
            assertFalse(new IntListFilter(spid, true, new int[] {1, 2}).nCreate(count, r));
            assertEquals(8, r.resultCode);
            assertFalse(new EnumListFilter(state, true, new int[] {1, 2}).nCreate(count, r));
            assertEquals(8, r.resultCode);
            assertFalse(new DoubleListFilter(cpu, true, new double[] {1, 2}).nCreate(count, r));
            assertEquals(8, r.resultCode);
            assertFalse(new StrListFilter(login, true, new String[] {"a", "b"}).nCreate(count, r));
            assertEquals(8, r.resultCode);
            assertEquals(0, r.errorCount);
        }
        CallResult r = new CallResult();
        assertFalse(new IntListFilter(spid, true, null).nCreate(1, r));
        assertEquals(8, r.resultCode);
        assertFalse(new StrListFilter(login, true, new String[] {"a", null}).nCreate(2, r));
        assertEquals(8, r.resultCode);
        assertFalse(new TopNFilter(null, 1).nCreate(r));
        assertEquals(8, r.resultCode);
    }

    @Test
    void theLibraryRefusesASecondFilterAndADroppedOne() {
        TopNFilter top = new TopNFilter(cpu, 2);
        create(top, true);
        CallResult r = new CallResult();
        assertFalse(new DoubleLimitFilter(cpu, 1.0, true).nCreate(r));
        assertEquals(1, r.resultCode);
        assertTrue(r.errorCount >= 1);
        int id = top.getFilterId();
        assertTrue(top.nDrop(r));
        top.filterId = id;
        assertFalse(top.nDrop(r));
        assertEquals(1, r.resultCode);
        assertEquals(id, top.getFilterId());
    }
}
