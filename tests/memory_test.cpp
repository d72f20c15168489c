// Machine memory: addressing, byte order, swap_cells, clamp_to_memory and host windows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "host/image.hpp"
#include "tests/support/machine_test.hpp"

using memory_test = machine_test;

TEST_F(memory_test, MachineBytesAreBigEndianInsideACell) {
    cell_at(0x100) = 0x0102030405060708;
    for (cell k = 0; k < 8; k++)
        EXPECT_EQ(byte_at(0x100 + k), k + 1) << "byte " << k;
}

TEST_F(memory_test, AddressesKeepTheirLow20Bits) {
    cell_at(0x10) = 42;
    EXPECT_EQ(cell_at(0x13), 42u);
    EXPECT_EQ(cell_at(0x100010), 42u);
    EXPECT_EQ(cell_at(0xFFFFFFFF00000010), 42u);
    byte_at(3) = 0x77;
    EXPECT_EQ(byte_at(0x100003), 0x77);
    EXPECT_EQ(&cell_at(0xFFFFF), &memory[MEMORY_CELLS - 1]);
}

TEST_F(memory_test, SwapCellsReversesWholeCellsCoveringTheLength) {
    struct row {
        cell length;
        int cells_reversed;
    };
    for (row r : {row{0, 0}, row{1, 1}, row{8, 1}, row{9, 2}, row{16, 2}, row{17, 3}}) {
        for (int i = 0; i < 4; i++)
            cell_at(8 * i) = 0x0102030405060708;
        swap_cells(0, r.length);
        for (int i = 0; i < 4; i++) {
            cell expected = i < r.cells_reversed ? 0x0807060504030201 : 0x0102030405060708;
            EXPECT_EQ(cell_at(8 * i), expected) << "length " << r.length << ", cell " << i;
        }
    }
}

TEST_F(memory_test, SwapCellsOverAllOfMemoryTwiceRestoresIt) {
    for (std::size_t i = 0; i < MEMORY_CELLS; i++)
        memory[i] = i * 0x9E3779B97F4A7C15;
    swap_cells(0, MEMORY_SIZE);
    EXPECT_EQ(memory[1], __builtin_bswap64(0x9E3779B97F4A7C15));
    swap_cells(0, MEMORY_SIZE);
    for (std::size_t i = 0; i < MEMORY_CELLS; i++)
        ASSERT_EQ(memory[i], i * 0x9E3779B97F4A7C15);
}

TEST(clamp_to_memory_test, RangesAlwaysEndInsideMemory) {
    struct row {
        cell address, length, a, l;
    };
    const row rows[] = {
        {0xFFFF0, 0x20, 0xFFFF0, 0x10},
        {5, 0xFFFFF, 5, 0xFFFFB},
        {0, 0x100000, 0, 0}, // a length of 2^20 keeps no bits
        {0, 0x100010, 0, 0x10},
        {0xFFFFFFFF00000010, 4, 0x10, 4}, // high bits of the address are ignored
        {0xFFFFF, 1, 0xFFFFF, 1},         // ends exactly at the end of memory
        {0xFFFFF, 2, 0xFFFFF, 1},
        {0x100, ALL_ONES, 0x100, MEMORY_SIZE - 0x100},
    };
    for (const row &r : rows) {
        memory_range range = clamp_to_memory(r.address, r.length);
        EXPECT_EQ(range.address, r.a) << std::hex << r.address << " " << r.length;
        EXPECT_EQ(range.length, r.l) << std::hex << r.address << " " << r.length;
    }
}

TEST_F(memory_test, HostWindowShowsMachineBytesInOrderAndRestoresTheCells) {
    for (cell a = 0; a < MEMORY_SIZE; a++)
        byte_at(a) = static_cast<unsigned char>(a);
    std::vector<cell> before(std::begin(memory), std::end(memory));
    {
        host_window window(0, 0xFFFFF);
        ASSERT_EQ(window.size(), 0xFFFFFu);
        for (std::size_t a = 0; a < window.size(); a++)
            ASSERT_EQ(window.bytes()[a], static_cast<unsigned char>(a)) << "machine byte " << a;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(memory)));
}

TEST_F(memory_test, HostWindowAtAnOddAddressAndAtTheEndOfMemory) {
    const char text[] = "quarn";
    for (cell address : {cell{0x203}, cell{0x207}, MEMORY_SIZE - 5}) {
        for (cell k = 0; k < 5; k++)
            byte_at(address + k) = static_cast<unsigned char>(text[k]);
        std::vector<cell> before(std::begin(memory), std::end(memory));
        {
            host_window window(address, 5);
            ASSERT_EQ(window.size(), 5u);
            EXPECT_EQ(std::memcmp(window.bytes(), text, 5), 0) << std::hex << address;
            window.bytes()[0] = 'Q'; // a host write lands on the machine byte
        }
        EXPECT_EQ(byte_at(address), 'Q');
        byte_at(address) = 'q';
        EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(memory)));
    }
}

TEST_F(memory_test, EmptyHostWindowLeavesMemoryUnchanged) {
    cell_at(0x40) = 0x1122334455667788;
    {
        host_window window(0x43, 0);
        EXPECT_EQ(window.size(), 0u);
    }
    EXPECT_EQ(cell_at(0x40), 0x1122334455667788u);
}

// ---- Image loading -------------------------------------------------------------------------

class image_load_test : public machine_test {
  protected:
    scratch_directory dir;
    bool load(const std::vector<unsigned char> &bytes) {
        std::string text(bytes.begin(), bytes.end());
        write_text_file("image", text);
        return read_image("image");
    }
};

TEST_F(image_load_test, CellsAreReadBigEndian) {
    ASSERT_TRUE(load({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(cell_at(0), 0x0102030405060708u);
    EXPECT_EQ(byte_at(0), 1);
    EXPECT_EQ(byte_at(7), 8);
}

TEST_F(image_load_test, AShortLastCellFillsItsHighBytes) {
    ASSERT_TRUE(load({0x12, 0x34, 0x56}));
    EXPECT_EQ(cell_at(0), 0x1234560000000000u);
    EXPECT_EQ(cell_at(8), 0u);
}

TEST_F(image_load_test, AnEmptyImageIsRefused) {
    EXPECT_FALSE(load({}));
    EXPECT_FALSE(read_image("/dev/null"));
}

TEST_F(image_load_test, OnlyTheFirstMebibyteIsUsed) {
    std::vector<unsigned char> bytes(MEMORY_SIZE + 9, 0xEE);
    bytes[0] = 0xA0;
    bytes[MEMORY_SIZE - 1] = 0x5F;
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(byte_at(0), 0xA0);
    EXPECT_EQ(byte_at(0xFFFFF), 0x5F);
    EXPECT_EQ(cell_at(0xFFFF8), 0xEEEEEEEEEEEEEE5Fu);
}

TEST_F(image_load_test, MissingFileAndDirectoryAreRefused) {
    EXPECT_FALSE(read_image("no-such-image"));
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(read_image("folder"));
}
