/*
 * Checks ElementHead, which keys elements by identifier, compartment, column and row, together
 * with Element, ElementList and TTransmitList. Elements are added from definitions that Values
 * builds, then looked up and filled from received frames with StoreBlock. They are read back as
 * raw text, formatted readings, row counts and choices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/element_head.h"
#include "data/element_list.h"
#include "data/value_codec.h"
#include "support/element_definitions.h"

namespace tvx {
namespace {

// A definition placed in a block at an offset and length, with an array column and row, the label
// 'label' and the file key 'KEY' followed by the identifier, so each identifier gets its own key.
ElementDefinition Values(std::uint8_t id, std::uint8_t block, std::uint8_t comp,
                         std::int32_t offset, std::int32_t length, std::int32_t column = 0,
                         std::int32_t row = 0, std::uint8_t type = 5) {
    ElementDefinition s = test::PlacedDefinition(id, block, comp, offset, length, type);
    s.column = column;
    s.row = row;
    s.label = "label";
    s.fileKey = "KEY" + std::to_string(id);
    return s;
}

// A received frame of the block with the given payload: preamble, R, block, compartment,
// length, payload, check byte (not checked here).
std::vector<std::uint8_t> Frame(std::uint8_t block, std::uint8_t comp,
                                std::vector<std::uint8_t> payload) {
    std::vector<std::uint8_t> f = {
        0xFF, 0xFF, 0xFF, 0x52, block, comp, static_cast<std::uint8_t>(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0);
    return f;
}

TEST(ElementHead, AddWithAnExistingKeyIsIgnoredEvenWhenTheBlockDiffers) {
    ElementHead head;
    // Block is not part of the key: the second Add with the same identifier and compartment
    // returns nullptr, and the first element, in block 6, stays.
    ASSERT_NE(head.Add(Values(18, 6, '1', 0, 4)), nullptr);
    EXPECT_EQ(head.Add(Values(18, 9, '1', 0, 4)), nullptr);
    EXPECT_EQ(head.Count(), 1);
    EXPECT_EQ(head.Find(18, '1')->Block(), 6);
    // Another compartment, column or row is another key.
    EXPECT_NE(head.Add(Values(18, 6, '2', 0, 4)), nullptr);
    EXPECT_NE(head.Add(Values(18, 6, '1', 0, 4, 1, 0)), nullptr);
    EXPECT_EQ(head.Count(), 3);
}

TEST(ElementHead, NewElementIsBlankAndCarriesNoFlags) {
    ElementHead head;
    Element* e = head.Add(Values(8, 3, 0, 0, 15));
    // A new element's bytes are all blanks, 15 spaces for a 15-byte element; RawText of an
    // identifier not held returns an empty string.
    EXPECT_EQ(e->RawText(), std::string(15, ' '));
    EXPECT_FALSE(e->Received());
    EXPECT_FALSE(e->Held());
    EXPECT_FALSE(e->Present());
    EXPECT_EQ(head.RawText(8, 0), std::string(15, ' '));
    EXPECT_EQ(head.RawText(9, 0), "");
}

TEST(ElementHead, HighestOrderNumberFollowsTheAdds) {
    ElementHead head;
    auto s = Values(1, 1, 0, 0, 1);
    s.orderNumber = 7;
    head.Add(std::move(s));
    auto t = Values(2, 1, 0, 1, 1);
    t.orderNumber = 3;
    head.Add(std::move(t));
    // The highest order number is the largest seen, 7, not the last one added, 3.
    EXPECT_EQ(head.HighestOrderNumber(), 7);
}

TEST(ElementHead, StoreBlockFillsMatchingElementsButNotHeldOnesOrOnesPastThePayload) {
    ElementHead head;
    Element* a = head.Add(Values(1, 4, 0, 0, 1));
    Element* b = head.Add(Values(2, 4, 0, 1, 1));
    Element* c = head.Add(Values(3, 4, 0, 2, 2));  // reaches past a 3-byte payload
    Element* other = head.Add(Values(4, 5, 0, 0, 1));
    b->SetHeld(true);
    const auto f = Frame(4, 0, {'x', 'y', 'z'});
    // Only a is filled. b is held, c would reach one byte past the three-byte payload, and other
    // is in block 5, so the count is 1.
    EXPECT_EQ(head.StoreBlock(4, 0, 0, 0, f.data(), static_cast<int>(f.size())), 1);
    EXPECT_EQ(a->RawText(), "x");
    EXPECT_TRUE(a->Received());
    EXPECT_EQ(b->RawText(), " ");
    EXPECT_FALSE(b->Received());
    EXPECT_EQ(c->RawText(), "  ");
    EXPECT_FALSE(other->Received());
    // Another compartment or row does not match.
    EXPECT_EQ(head.StoreBlock(4, '1', 0, 0, f.data(), static_cast<int>(f.size())), 0);
}

TEST(ElementHead, StoreBlockCountsAndMarksCommandsWithoutBytes) {
    // A reset or erase command has no bytes; its answer, with an empty payload, is its receipt.
    ElementHead head;
    Element* reset = head.Add(Values(59, 17, '1', 0, 0));
    const auto f = Frame(17, '1', {});
    EXPECT_EQ(head.StoreBlock(17, '1', 0, 0, f.data(), static_cast<int>(f.size())), 1);
    EXPECT_TRUE(reset->Received());
}

TEST(ElementHead, RowCountIsTheFirstReceivedElementsByteWhenItIsOneByteLong) {
    ElementHead head;
    // The header at row 0 and the row-number cell at row 1 are both one byte of block 11. RowCount
    // takes the first received element of the identifier and compartment in insertion order, so
    // the header wins once it is received.
    Element* header = head.Add(Values(35, 11, '1', 1, 1, 0, 0, 4));
    Element* rowNumber = head.Add(Values(35, 11, '1', 0, 1, 0, 1, 4));
    head.Add(Values(35, 11, '1', 2, 4, 1, 1, 1));
    EXPECT_EQ(head.RowCount(35, '1'), 0);  // nothing received
    rowNumber->Data()[0] = 1;
    rowNumber->SetReceived(true);
    EXPECT_EQ(head.RowCount(35, '1'), 1);  // the header not yet received: the row's own byte
    header->Data()[0] = 17;
    header->SetReceived(true);
    EXPECT_EQ(head.RowCount(35, '1'), 17);

    Element* history = head.Add(Values(87, 31, 0, 2, 2, 0, 0, 4));
    history->SetReceived(true);
    EXPECT_EQ(head.RowCount(87, 0), 0);  // a two-byte header gives no row count
}

TEST(ElementHead, ReadingTextFormatsByTypeAndReportsMissingOrOddData) {
    ElementHead head;
    const std::uint8_t bytes[] = {0x44, 0xC8, 0x20, 0x00};  // 1601.0
    struct Case {
        std::uint8_t type;
        const char* text;
    } cases[] = {{0, "1601"}, {1, "1601.0"}, {3, "1601.000000"}, {4, "1601"}};
    for (const Case& c : cases) {
        // The row is set to the type, so each of the four Adds has its own key.
        Element* e = head.Add(Values(32, 10, '1', 0, 4, 0, c.type, c.type));
        e->CopyRawBytes(bytes, 4);
        EXPECT_EQ(head.ReadingText(32, '1', 0, c.type), "-");  // not received yet
        e->SetReceived(true);
        // The same four bytes read as 1601 under types 0 and 4, with one decimal under type 1 and
        // six under type 3.
        EXPECT_EQ(head.ReadingText(32, '1', 0, c.type), c.text);
    }
    Element* two = head.Add(Values(24, 8, '1', 0, 2));
    two->SetReceived(true);
    // A received element that is not four bytes long reads as 'wrong data length'; an unknown
    // identifier reads '-'.
    EXPECT_EQ(head.ReadingText(24, '1', 0, 0), "wrong data length");
    EXPECT_EQ(head.ReadingText(99, '1', 0, 0), "-");
}

TEST(ElementHead, FirstByteTakesTheFirstElementReceivedOrNot) {
    ElementHead head;
    EXPECT_EQ(head.FirstByte(11, 0), 0);
    Element* e = head.Add(Values(11, 3, 0, 22, 1));
    e->Data()[0] = '3';
    // FirstByte reads the first element of the identifier whether or not it was received, and
    // gives 0 when there is none.
    EXPECT_EQ(head.FirstByte(11, 0), '3');
}

TEST(ElementHead, LookupsReturnTheFirstMatchInInsertionOrder) {
    ElementHead head;
    Element* first = head.Add(Values(5, 1, 0, 0, 1));
    auto s = Values(6, 1, 0, 1, 1);
    s.fileKey = "KEY5";  // same file key as the element above
    head.Add(std::move(s));
    // FindByFileKey needs the whole key and the compartment to match, and returns the first
    // element added with that key.
    EXPECT_EQ(head.FindByFileKey("KEY5", 0), first);
    EXPECT_EQ(head.FindByFileKey("KEY5", '1'), nullptr);
    EXPECT_EQ(head.FindByFileKey("KEY", 0), nullptr);

    head.SetFileKey(5, "RENAMED");
    EXPECT_EQ(head.FindByFileKey("RENAMED", 0), first);
    // SetFileKey(5, ...) renames the element of identifier 5, so 'KEY5' now finds the element of
    // identifier 6.
    EXPECT_NE(head.FindByFileKey("KEY5", 0), first);
}

TEST(ElementHead, SetPresentAndSetLabelActOnEveryElementOfTheIdentifier) {
    ElementHead head;
    Element* a = head.Add(Values(18, 6, '1', 0, 4));
    Element* b = head.Add(Values(18, 6, '2', 0, 4));
    Element* other = head.Add(Values(19, 6, '1', 4, 4));
    // Both calls reach every compartment of identifier 18 and no other identifier.
    head.SetPresent(18, true);
    head.SetLabel(18, "Height");
    EXPECT_TRUE(a->Present() && b->Present());
    EXPECT_FALSE(other->Present());
    EXPECT_EQ(b->Label(), "Height");
    EXPECT_EQ(other->Label(), "label");
    EXPECT_TRUE(head.Contains(a));
    ElementHead elsewhere;
    // Contains answers true only for elements of this head.
    EXPECT_FALSE(elsewhere.Contains(a));
}

TEST(Element, CopyRawBytesNeedsTheExactLength) {
    ElementHead head;
    Element* e = head.Add(Values(9, 3, 0, 15, 3));
    const std::uint8_t bytes[] = {'A', 'B', 'C', 'D'};
    // Four bytes into a three-byte element are ignored and the blanks stay; three bytes are
    // copied, without marking the element received.
    e->CopyRawBytes(bytes, 4);
    EXPECT_EQ(e->RawText(), "   ");
    e->CopyRawBytes(bytes, 3);
    EXPECT_EQ(e->RawText(), "ABC");
    EXPECT_FALSE(e->Received());
}

TEST(Element, ChoicesAreLookedUpByCodeAndByTrimmedText) {
    ElementHead head;
    auto s = Values(21, 6, '1', 12, 1);
    // The list's first entry comes from the constructor with code 0; Append adds the others, here
    // two with the same text '3-10'.
    s.choices = std::make_unique<TFlagStringList>(" 1.7 - 3 ", 0);
    s.choices->Append("3-10", 1);
    s.choices->Append("3-10", 7);
    Element* e = head.Add(std::move(s));
    // Lookups by text ignore blanks around the entries, take the first match and need the whole
    // text.
    EXPECT_EQ(e->ChoiceCodeForText("1.7 - 3"), 0);
    EXPECT_EQ(e->ChoiceCodeForText("3-10"), 1);  // the first of two
    EXPECT_EQ(e->ChoiceCodeForText("3-1"), std::nullopt);
    EXPECT_EQ(e->ChoiceTextForCode(7), "3-10");
    EXPECT_EQ(e->ChoiceTextForCode(9), std::nullopt);

    // HideChoice clears offered on the first entry with exactly that text only; an element without
    // a choice list returns false.
    EXPECT_TRUE(e->HideChoice("3-10"));
    EXPECT_FALSE(e->Choices()->Choices()[1].offered);
    EXPECT_TRUE(e->Choices()->Choices()[2].offered);
    EXPECT_FALSE(e->HideChoice("1.7 - 3"));  // exact text only

    ElementHead plain;
    EXPECT_FALSE(plain.Add(Values(8, 3, 0, 0, 15))->HideChoice("x"));
}

TEST(ElementList, KeepsEachElementOnceInOrder) {
    ElementHead head;
    Element* a = head.Add(Values(1, 1, 0, 0, 1));
    Element* b = head.Add(Values(2, 1, 0, 1, 1));
    // The list starts with a and ignores a when it is added again, keeping insertion order.
    ElementList list(a);
    list.Add(b);
    list.Add(a);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Items()[0], a);
    EXPECT_EQ(list.Items()[1], b);
}

TEST(TTransmitList, RefusesAKeyItAlreadyHolds) {
    TTransmitList pairs;
    EXPECT_TRUE(pairs.AddKey(6, '1'));
    EXPECT_TRUE(pairs.AddKey(6, '2'));
    EXPECT_FALSE(pairs.AddKey(6, '1'));
    // The empty key is a key like any other: the list starts without one.
    EXPECT_TRUE(pairs.AddKey(0, 0));

    TTransmitList records;
    // With a third argument the row is part of the key: rows 1 and 2 both go in, row 1 twice does
    // not.
    EXPECT_TRUE(records.AddKey(11, '1', 1));
    EXPECT_TRUE(records.AddKey(11, '1', 2));
    EXPECT_FALSE(records.AddKey(11, '1', 1));
}

}  // namespace
}  // namespace tvx
