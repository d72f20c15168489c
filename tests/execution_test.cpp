// The execution loop: word kinds, slot order, literals, returns, register wrap-around,
// and the operations that reach memory or the return stack.
#include "tests/support/machine_test.hpp"

using execution_test = machine_test;

namespace {
registers at(cell pc, cell sp = INITIAL_SP, cell rp = INITIAL_RP) { return registers{pc, rp, sp}; }
} // namespace

// ---- Word kinds ---------------------------------------------------------------------------

TEST_F(execution_test, PackedWordOfNoSlotsOnlyMovesPc) {
    image().word(0x1).load();
    run_result r = run_words(initial_registers(), 1);
    EXPECT_EQ(r.final.pc, 8u);
    EXPECT_EQ(r.final.sp, INITIAL_SP);
    EXPECT_EQ(r.final.rp, INITIAL_RP);
}

TEST_F(execution_test, ZeroCellIsACallToAddressZero) {
    run_result r = run_words(initial_registers(), 2);
    EXPECT_EQ(r.final.pc, 0u);
    EXPECT_EQ(r.final.rp, INITIAL_RP - 16);
    EXPECT_EQ(cell_at(INITIAL_RP - 8), 8u);
    EXPECT_EQ(cell_at(INITIAL_RP - 16), 8u);
}

TEST_F(execution_test, CallPushesTheNextAddressAndBit2IsIgnored) {
    for (cell word : {cell{0x1000}, cell{0x1004}}) {
        image().org(0x200).word(word).load();
        run_result r = run_words(at(0x200), 1);
        EXPECT_EQ(r.final.pc, 0x1000u) << std::hex << word;
        EXPECT_EQ(r.final.rp, INITIAL_RP - 8);
        EXPECT_EQ(cell_at(INITIAL_RP - 8), 0x208u);
    }
}

TEST_F(execution_test, CallTargetKeepsItsHighBitsInLaterReturnAddresses) {
    const cell high = cell{0xABCD} << 40;
    image().call(high | 0x400).org(0x400).call(0x800).load();
    run_result r = run_words(initial_registers(), 2);
    EXPECT_EQ(r.final.pc, 0x800u);
    EXPECT_EQ(cell_at(INITIAL_RP - 16), high | 0x408) << "the return address keeps bits above 19";
}

TEST_F(execution_test, BranchPopsItsCellWhetherOrNotTaken) {
    struct row {
        cell flag;
        cell next_pc;
    };
    for (row c : {row{0, 0x1000}, row{1, 8}, row{cell{1} << 63, 8}, row{ALL_ONES, 8}}) {
        image().word(0x1006).load();
        cell sp = put_stack(INITIAL_SP, {99, c.flag});
        run_result r = run_words(at(0, sp), 1);
        EXPECT_EQ(r.final.pc, c.next_pc) << "flag " << std::hex << c.flag;
        EXPECT_EQ(r.final.sp, INITIAL_SP - 8);
    }
}

TEST_F(execution_test, PlainReturnTakesTheTopReturnCellWithLowBitsCleared) {
    image().word(0x8000000000000001).load();
    cell rp = put_stack(INITIAL_RP, {(cell{1} << 50) | 0x30F});
    run_result r = run_words(at(0, INITIAL_SP, rp), 1);
    EXPECT_EQ(r.final.pc, (cell{1} << 50) | 0x308);
    EXPECT_EQ(r.final.rp, INITIAL_RP);
}

TEST_F(execution_test, ReturnOnEmptyReturnStackUsesCellZero) {
    image().org(0x100).word(0x8000000000000001).load();
    cell_at(0) = 0x777;
    run_result r = run_words(at(0x100), 1);
    EXPECT_EQ(r.final.pc, 0x770u);
    EXPECT_EQ(r.final.rp, 0x100008u);
}

TEST_F(execution_test, FetchAtTheLastCellContinuesAtCellZero) {
    image().org(0xFFFF8).word(0x1).org(0).packed({OP_ONE}).load();
    run_result r = run_words(at(0xFFFF8), 2);
    EXPECT_EQ(r.final.pc, MEMORY_SIZE + 8);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{1});
}

// ---- Slots and literals -------------------------------------------------------------------

TEST_F(execution_test, LiteralsFollowTheWordInSlotOrder) {
    // lit, nop, lit, +: the two cells after the word are added, and execution goes on after them.
    image().packed({OP_LIT, OP_NOP, OP_LIT, OP_ADD}, {30, 12}).packed({OP_ONE}).load();
    run_result r = run_words(initial_registers(), 1);
    EXPECT_EQ(r.final.pc, 24u);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{42});
    r = run_words(r.final, 1);
    EXPECT_EQ(stack_picture(r.final.sp, 2), (std::vector<cell>{42, 1}));
}

TEST_F(execution_test, TwoLiteralsPushTheFirstDeeper) {
    image().packed({OP_LIT, OP_LIT}, {5, 6}).load();
    run_result r = run_words(initial_registers(), 1);
    EXPECT_EQ(stack_picture(r.final.sp, 2), (std::vector<cell>{5, 6}));
    EXPECT_EQ(r.final.pc, 24u);
}

TEST_F(execution_test, LiteralThenReturn) {
    image().packed_return({OP_LIT}, {9}).load();
    cell rp = put_stack(INITIAL_RP, {0x500});
    run_result r = run_words(at(0, INITIAL_SP, rp), 1);
    EXPECT_EQ(r.final.pc, 0x500u);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{9});
}

TEST_F(execution_test, LiteralAtTheLastCellWrapsPcPastMemory) {
    image().org(0xFFF0).load();
    cell_at(0xFFFF0) = make_packed_word({OP_LIT});
    cell_at(0xFFFF8) = 0x4242;
    run_result r = run_words(at(0xFFFF0), 1);
    EXPECT_EQ(r.final.pc, MEMORY_SIZE);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{0x4242});
}

TEST_F(execution_test, SlotThirteenRunsAfterTwelveNoOperations) {
    image().word(0x6000000000000001).load(); // slot 13 = 3, OP_ZERO_EQUALS
    cell sp = put_stack(INITIAL_SP, {0});
    run_result r = run_words(at(0, sp), 1);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{ALL_ONES});
}

TEST_F(execution_test, AllThirteenSlotsRunInOrder) {
    // 1 dup + dup + ... builds 2^k; slot 13 swaps the two top cells.
    image()
        .packed({OP_ONE, OP_DUP, OP_ADD, OP_DUP, OP_ADD, OP_DUP, OP_ADD, OP_DUP, OP_ADD, OP_ONE,
                 OP_ONE, OP_ADD, OP_SWAP})
        .load();
    run_result r = run_words(initial_registers(), 1);
    EXPECT_EQ(stack_picture(r.final.sp, 2), (std::vector<cell>{2, 16}));
}

TEST_F(execution_test, WordWritingItselfChangesOnlyLaterFetches) {
    // lit 0, ! stores over the running word; its slots still run: the final one pushes 1.
    image().packed({OP_LIT, OP_LIT, OP_STORE, OP_DROP, OP_ONE}, {0x1, 0}).load();
    run_result r = run_words(initial_registers(), 1);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{1});
    EXPECT_EQ(cell_at(0), 0x1u);
}

TEST_F(execution_test, ToRThenReturnJumpsToTheDataStackAddress) {
    image().packed_return({OP_TO_R}).load();
    cell sp = put_stack(INITIAL_SP, {0x345});
    cell rp = put_stack(INITIAL_RP, {0x900});
    run_result r = run_words(at(0, sp, rp), 1);
    EXPECT_EQ(r.final.pc, 0x340u);
    EXPECT_EQ(r.final.rp, rp) << "the old return address stays";
    EXPECT_EQ(cell_at(rp), 0x900u);
}

// ---- Operations that reach memory ---------------------------------------------------------

TEST_F(execution_test, FetchReadsTheWholeCellThatHoldsTheAddress) {
    image().packed({OP_FETCH}).load();
    cell_at(0x100) = 0x1122334455667788;
    cell sp = put_stack(INITIAL_SP, {0x105});
    run_result r = run_words(at(0, sp), 1);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{0x1122334455667788});
}

TEST_F(execution_test, ByteFetchIsZeroExtended) {
    image().packed({OP_C_FETCH}).load();
    cell_at(0x100) = 0x00F0000000000000; // machine byte 0x101
    cell sp = put_stack(INITIAL_SP, {0x101 | (cell{1} << 40)});
    run_result r = run_words(at(0, sp), 1);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{240});
}

TEST_F(execution_test, ByteStoreChangesOneByteAndLeavesTheAddress) {
    image().packed({OP_C_STORE}).load();
    cell_at(0x100) = 0xAAAAAAAAAAAAAAAA;
    cell sp = put_stack(INITIAL_SP, {0x134, 0x103});
    run_result r = run_words(at(0, sp), 1);
    EXPECT_EQ(cell_at(0x100), 0xAAAAAA34AAAAAAAAu);
    EXPECT_EQ(r.final.sp, INITIAL_SP - 8);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{0x103});
}

TEST_F(execution_test, StoreReducesTheAddressButLeavesItWhole) {
    struct row {
        cell address, cell_written;
    };
    for (row c : {row{0xFFFFF, 0xFFFF8}, row{0xFFFF000000000200, 0x200}, row{0x10D, 0x108}}) {
        image().packed({OP_STORE}).load();
        cell sp = put_stack(INITIAL_SP, {0x55, c.address});
        run_result r = run_words(at(0, sp), 1);
        EXPECT_EQ(cell_at(c.cell_written), 0x55u) << std::hex << c.address;
        EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{c.address});
    }
}

TEST_F(execution_test, StoreIntoItsOwnStackCellLosesTheValue) {
    image().packed({OP_STORE}).load();
    cell sp = put_stack(INITIAL_SP, {0x55, INITIAL_SP - 8});
    run_result r = run_words(at(0, sp), 1);
    EXPECT_EQ(r.final.sp, INITIAL_SP - 8);
    EXPECT_EQ(cell_at(INITIAL_SP - 8), INITIAL_SP - 8);
}

TEST_F(execution_test, ReturnStackOperations) {
    image().packed({OP_TO_R, OP_R_FETCH, OP_R_FROM, OP_ADD}).load();
    cell sp = put_stack(INITIAL_SP, {21});
    run_result r = run_words(at(0, sp), 1);
    EXPECT_EQ(r.final.rp, INITIAL_RP);
    EXPECT_EQ(stack_picture(r.final.sp, 1), std::vector<cell>{42});
}

// ---- Stacks past the ends of memory -------------------------------------------------------

TEST_F(execution_test, StackPointersWrapAndReduceAtEachAccess) {
    struct row {
        const char *name;
        unsigned op;
        registers start;
        registers end;
    };
    const row rows[] = {
        {"drop on an empty stack", OP_DROP, at(0, INITIAL_SP), at(8, INITIAL_SP + 8)},
        {"dup at 2^32", OP_DUP, at(0, cell{1} << 32), at(8, (cell{1} << 32) - 8)},
        {"r> on an empty return stack", OP_R_FROM, at(0), at(8, INITIAL_SP - 8, INITIAL_RP + 8)},
        {">r at rp 0", OP_TO_R, at(0, INITIAL_SP, 0), at(8, INITIAL_SP + 8, ALL_ONES - 7)},
        {"+ at 2^64 - 8", OP_ADD, at(0, ALL_ONES - 7), at(8, 0)},
    };
    for (const row &c : rows) {
        image().packed({c.op}).load();
        cell_at(0) = make_packed_word({c.op});
        cell_at(0x1000) = 0x1234; // a cell no row should reach
        run_result r = run_words(c.start, 1);
        EXPECT_EQ(r.final.sp, c.end.sp) << c.name;
        EXPECT_EQ(r.final.rp, c.end.rp) << c.name;
        EXPECT_EQ(cell_at(0x1000), 0x1234u) << c.name;
    }
}

TEST_F(execution_test, DupAtTwoToThe32CopiesCellZeroIntoTheLastCell) {
    image().packed({OP_DUP}).load();
    run_result r = run_words(at(0, cell{1} << 32), 1);
    EXPECT_EQ(r.final.sp, (cell{1} << 32) - 8);
    EXPECT_EQ(cell_at(0xFFFF8), make_packed_word({OP_DUP}));
}

TEST_F(execution_test, AddAtTheLastCellWritesCellZero) {
    image().org(0x100).packed({OP_ADD}).load();
    cell_at(0) = 40;
    cell_at(0xFFFF8) = 2;
    run_result r = run_words(at(0x100, 0xFFFF8), 1);
    EXPECT_EQ(r.final.sp, MEMORY_SIZE);
    EXPECT_EQ(cell_at(0), 42u);
    EXPECT_EQ(cell_at(0xFFFF8), 2u) << "the popped cell keeps its contents";
}

TEST_F(execution_test, DivideAtTheLastCellTakesItsDividendFromAddress8) {
    image().org(0x100).packed({OP_UM_SLASH_MOD}).load();
    cell_at(8) = 7; // ud-low, third cell
    cell_at(0) = 0; // ud-high, second cell
    cell_at(0xFFFF8) = 2;
    run_result r = run_words(at(0x100, 0xFFFF8), 1);
    EXPECT_EQ(r.final.sp, MEMORY_SIZE);
    EXPECT_EQ(cell_at(0), 3u);
    EXPECT_EQ(cell_at(8), 1u);
}

TEST_F(execution_test, RunStopsAtTheWordLimit) {
    image().packed({OP_ONE}).call(0).load();
    run_result r = run_words(initial_registers(), 1000);
    EXPECT_EQ(r.words, 1000u);
    EXPECT_FALSE(r.exited);
}
