// The example monitor in Java: a view of the monitored server's five
// busiest processes (a top-N filter on CPU use), refreshed a few times and
// printed busiest first, through the classes of orvane.trelko.dornel.
//   java -Djava.library.path=<folder of libvkl.so> -cp vkl.jar:vkl-example.jar Monitor
//        [server] [user] [password] [rounds]
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

import orvane.trelko.dornel.CallResult;
import orvane.trelko.dornel.Cnxn;
import orvane.trelko.dornel.DataItem;
import orvane.trelko.dornel.DataItemName;
import orvane.trelko.dornel.StatType;
import orvane.trelko.dornel.TopNFilter;
import orvane.trelko.dornel.View;

public final class Monitor {
    private static final int SPID = 1;
    private static final int LOGIN_NAME = 19;
    private static final int CPU_PCT = 33;
    private static final int VALUE_SAMPLE = 1;
    private static final int TOP = 5;

    private Monitor() {}

    /** One process row as read back. */
    private static final class Row {
        final int spid;
        final String login;
        final double cpu;

        Row(int spid, String login, double cpu) {
            this.spid = spid;
            this.login = login;
            this.cpu = cpu;
        }
    }

    /** Prints the errors of a failed call and stops. */
    private static void check(boolean ok, String what, CallResult r) {
        if (ok) return;
        System.err.printf("%s failed with %d%n", what, r.resultCode);
        for (int i = 0; i < r.errorCount; ++i) System.err.printf("  %d: %s%n", r.codes[i], r.messages[i]);
        System.exit(1);
    }

    public static void main(String[] args) throws InterruptedException {
        String server = args.length > 0 ? args[0] : "VELKOR_SIM";
        String user = args.length > 1 ? args[1] : "monitor";
        String password = args.length > 2 ? args[2] : "monitor";
        int rounds = args.length > 3 ? Integer.parseInt(args[3]) : 3;

        CallResult r = new CallResult();
        Cnxn cnxn = new Cnxn(server, user, password);
        check(cnxn.nConnect(r), "connect", r);
        View view = new View(cnxn, "busiest processes");
        int[] names = {SPID, LOGIN_NAME, CPU_PCT};
        check(view.nCreate(names.length, names, new int[] {VALUE_SAMPLE, VALUE_SAMPLE, VALUE_SAMPLE}, r),
                "create view", r);
        DataItem spid = new DataItem(view, new DataItemName(SPID), new StatType(VALUE_SAMPLE));
        DataItem login = new DataItem(view, new DataItemName(LOGIN_NAME), new StatType(VALUE_SAMPLE));
        DataItem cpu = new DataItem(view, new DataItemName(CPU_PCT), new StatType(VALUE_SAMPLE));
        TopNFilter top = new TopNFilter(cpu, TOP);
        check(top.nCreate(r), "create filter", r);

        for (int round = 1; round <= rounds; ++round) {
            if (round > 1) Thread.sleep(1000);
            check(cnxn.nRefresh(r), "refresh", r);
            check(view.nUpdateRowCount(r), "row count", r);
            System.out.printf("-- refresh %d: the %d busiest of the processes --%n", round, view.getRowCount());
            System.out.printf("%6s  %-16s %6s%n", "spid", "login", "cpu %");
            // The filter keeps the busiest rows but hands them back in process
            // id order: the busiest first is the application's sort (stable,
            // so equal shares stay in id order).
            List<Row> rows = new ArrayList<>();
            for (int row = 0; row < view.getRowCount(); ++row) {
                rows.add(new Row(spid.nGetLongValue(row, r), login.nGetStrValue(row, r),
                        cpu.nGetDoubleValue(row, r)));
            }
            rows.sort(Comparator.comparingDouble((Row row) -> row.cpu).reversed());
            for (Row row : rows) System.out.printf("%6d  %-16s %6.1f%n", row.spid, row.login, row.cpu);
        }

        check(top.nDrop(r), "drop filter", r);
        check(view.nDrop(r), "drop view", r);
        check(cnxn.nDrop(r), "drop connection", r);
    }
}
