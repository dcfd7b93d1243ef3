package orvane.trelko.dornel;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class CharsetTest {
    @ParameterizedTest(name = "[{index}] {0}")
    @CsvSource({
        "cp1252, 1252", "CP1252, 1252", "Iso_1, 1", "sjis, 6", "cp932, 11", "koi8, 32",
        "eucksc, 36", "tis620, 33", "no such set, 1", "'', 1",
    })
    void namesSelectTheirConverter(String name, int id) {
        assertEquals(id, BridgeProbe.converterId(name));
    }

    @Test
    void noNameSelectsIso1() {
        assertEquals(1, BridgeProbe.converterId(null));
    }

    @Test
    void roundTripThroughCp1252() {
        String text = "Gr\u00fc\u00dfe \u2013 10 \u20ac";
        byte[] bytes = BridgeProbe.toClient("cp1252", text);
        assertArrayEquals(
                new byte[] {'G', 'r', (byte) 0xFC, (byte) 0xDF, 'e', ' ', (byte) 0x96, ' ', '1', '0', ' ',
                    (byte) 0x80},
                bytes);
        assertEquals(text, BridgeProbe.fromClient("cp1252", bytes));
    }

    @Test
    void zeroAndSupplementaryCharactersTakeNoModifiedUtf8() {
        // Modified UTF-8 would give C0 80 for the zero and six bytes for the emoji.
        assertArrayEquals(new byte[] {'a', 0, 'b'}, BridgeProbe.toClient("cp1252", "a\u0000b"));
        assertArrayEquals(new byte[] {'x', '?', 'y'}, BridgeProbe.toClient("iso_1", "x\ud83d\ude00y"));
        assertEquals("a\u0000b", BridgeProbe.fromClient("cp1252", new byte[] {'a', 0, 'b'}));
    }

    @Test
    void whatASetCannotHoldIsReplaced() {
        assertArrayEquals(new byte[] {'?', '!'}, BridgeProbe.toClient("cp1252", "\u03a9!"));
        // 0x81 has no character in cp1252.
        assertEquals("a\ufffdb", BridgeProbe.fromClient("cp1252", new byte[] {'a', (byte) 0x81, 'b'}));
    }

    @Test
    void roundTripThroughAMultibyteSet() {
        String text = "\u65e5\u672c abc";
        byte[] bytes = BridgeProbe.toClient("sjis", text);
        assertArrayEquals(
                new byte[] {(byte) 0x93, (byte) 0xFA, (byte) 0x96, (byte) 0x7B, ' ', 'a', 'b', 'c'}, bytes);
        assertEquals(text, BridgeProbe.fromClient("sjis", bytes));
    }

    @Test
    void emptyText() {
        assertArrayEquals(new byte[0], BridgeProbe.toClient("cp1252", ""));
        assertEquals("", BridgeProbe.fromClient("cp1252", new byte[0]));
    }
}
