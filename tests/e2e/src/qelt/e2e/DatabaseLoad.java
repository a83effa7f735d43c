package qelt.e2e;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * A program nobody here wrote the heart of: an in-memory H2 database (its
 * jar on the class path) loads rows and keeps them to the end. Before main
 * ends it prints the JVM's own count of live rows (jcmd GC.class_histogram,
 * which collects first), for the agent's heap.txt to be compared with.
 */
public final class DatabaseLoad {
    private DatabaseLoad() {}

    static final String ROW_CLASS = "org.h2.result.DefaultRow";

    /** Open to the end, so that the rows stay live. */
    static Connection database;

    public static void main(String[] args) throws Exception {
        int rows = Integer.parseInt(args[0]);
        database = DriverManager.getConnection("jdbc:h2:mem:load");
        load(database, rows);
        System.out.println("live " + ROW_CLASS + " " + liveCount(ROW_CLASS));
    }

    static void load(Connection connection, int rows) throws SQLException {
        try (Statement statement = connection.createStatement()) {
            statement.execute("create table item(id int primary key, name varchar(40), weight double)");
        }
        try (PreparedStatement insert = connection.prepareStatement("insert into item values(?, ?, ?)")) {
            for (int i = 0; i < rows; i++) {
                insert.setInt(1, i);
                insert.setString(2, "item " + i);
                insert.setDouble(3, i * 0.5);
                insert.executeUpdate();
            }
        }
        try (Statement statement = connection.createStatement();
                ResultSet count = statement.executeQuery("select count(*) from item")) {
            count.next();
            System.out.println("rows " + count.getLong(1));
        }
    }

    /** The live objects of the class as the JVM counts them, or -1 when jcmd does not answer. */
    static long liveCount(String className) throws IOException, InterruptedException {
        String jcmd = System.getProperty("java.home") + "/bin/jcmd";
        Process process = new ProcessBuilder(jcmd, Long.toString(ProcessHandle.current().pid()),
                "GC.class_histogram").redirectErrorStream(true).start();
        String histogram = read(process.getInputStream());
        process.waitFor();
        for (String line : histogram.split("\n")) {
            String[] fields = line.trim().split("\\s+");
            if (fields.length >= 4 && fields[3].equals(className)) return Long.parseLong(fields[1]);
        }
        return -1;
    }

    private static String read(InputStream in) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        for (int n; (n = in.read(buffer)) > 0;) bytes.write(buffer, 0, n);
        return bytes.toString("UTF-8");
    }
}
