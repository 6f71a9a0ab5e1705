#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// One (code, text) choice of an enumerated value. The code is the raw byte on the wire.
struct Choice {
    std::uint8_t code = 0;
    std::string text;
    std::uint8_t firstEntry = 0;  // carried for completeness; nothing reads it
    bool offered = true;          // drop-down lists show only offered choices
};

// The choices of an enumerated value, in list order.
class TFlagStringList {
  public:
    TFlagStringList() = default;
    TFlagStringList(std::string text, std::uint8_t code, std::uint8_t firstEntry = 0);

    void Append(std::string text, std::uint8_t code, std::uint8_t firstEntry = 0);

    const std::vector<Choice>& Choices() const { return choices_; }
    std::vector<Choice>& Choices() { return choices_; }
    bool Empty() const { return choices_.empty(); }

  private:
    std::vector<Choice> choices_;
};

// A range rule (upper, lower, extra accepted value, receive offset) or a character rule
// (allowed characters). Range numbers are kept as the texts the rule was made with, fixed-point
// with 5 decimals, and as the numbers those texts read as.
class TBoundaryControl {
  public:
    static std::unique_ptr<TBoundaryControl> Range(double upper, double lower, double extra,
                                                   double receiveOffset);
    static std::unique_ptr<TBoundaryControl> Characters(std::string defaultText,
                                                        std::string allowed);

    bool IsRange() const { return isRange_; }
    bool IsCharacters() const { return !isRange_; }

    const std::string& UpperText() const { return upperText_; }
    const std::string& LowerText() const { return lowerText_; }
    const std::string& AllowedCharacters() const { return allowed_; }
    const std::string& ExtraText() const { return extraText_; }
    const std::string& ReceiveOffsetText() const { return offsetText_; }

    double Upper() const { return upper_; }
    double Lower() const { return lower_; }
    double Extra() const { return extra_; }
    double ReceiveOffset() const { return offset_; }

  private:
    TBoundaryControl() = default;
    bool isRange_ = false;
    std::string upperText_, lowerText_, allowed_, extraText_, offsetText_;
    double upper_ = 0, lower_ = 0, extra_ = 0, offset_ = 0;
};

class Element;

// The seventeen construction values of an element.
struct ElementDefinition {
    std::uint8_t identifier = 0;
    std::uint8_t block = 0;
    std::uint8_t compartment = 0;  // 0 for system data, '1'..'9' for compartments
    std::int32_t offset = 0;
    std::int32_t length = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::uint8_t cls = 0;
    std::string label;
    std::string fileKey;
    std::uint8_t valueType = 0;
    std::int32_t orderNumber = 0;
    std::unique_ptr<TFlagStringList> choices;
    std::uint8_t readOnly = 0;
    std::unique_ptr<TBoundaryControl> rule;
    Element* bufferPartner = nullptr;
    std::uint8_t mask = 255;
};

// One value of the controller: `length` bytes at `offset` in a numbered block, for the system or
// for one compartment, with how it is shown, named in the file, encoded and checked.
class Element {
  public:
    explicit Element(ElementDefinition definition);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    std::uint8_t Identifier() const { return identifier_; }
    std::uint8_t Block() const { return block_; }
    std::uint8_t Compartment() const { return compartment_; }
    std::int32_t Offset() const { return offset_; }
    std::int32_t Length() const { return length_; }
    std::int32_t Column() const { return column_; }
    std::int32_t Row() const { return row_; }
    std::uint8_t Class() const { return cls_; }
    const std::string& Label() const { return label_; }
    const std::string& FileKey() const { return fileKey_; }
    std::uint8_t ValueType() const { return valueType_; }
    std::int32_t OrderNumber() const { return orderNumber_; }
    const TFlagStringList* Choices() const { return choices_.get(); }
    TFlagStringList* Choices() { return choices_.get(); }
    std::uint8_t ReadOnly() const { return readOnly_; }
    const TBoundaryControl* Rule() const { return rule_.get(); }
    const Element* BufferPartner() const { return bufferPartner_; }
    std::uint8_t Mask() const { return mask_; }

    // The value's bytes in wire order; shared with the buffer partner when there is one.
    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }
    // The bytes as text, all `length` characters.
    std::string RawText() const;

    bool Received() const { return received_; }
    bool Held() const { return held_; }
    bool Present() const { return present_; }
    void SetReceived(bool v) { received_ = v; }
    void SetHeld(bool v) { held_ = v; }
    void SetPresent(bool v) { present_ = v; }

    void SetLabel(std::string label) { label_ = std::move(label); }
    void SetFileKey(std::string key) { fileKey_ = std::move(key); }

    // Copies only when count equals the element's length; the flags stay.
    void CopyRawBytes(const std::uint8_t* source, std::int32_t count);

    // Clears the offered flag of the first choice whose text equals `text`; false when none.
    bool HideChoice(std::string_view text);
    void ReplaceChoiceList(std::unique_ptr<TFlagStringList> list);

    // The first choice text for the code, or nothing when no choice has it.
    std::optional<std::string> ChoiceTextForCode(std::uint8_t code) const;
    // The code of the first choice whose trimmed text equals `text` exactly.
    std::optional<std::uint8_t> ChoiceCodeForText(std::string_view text) const;

  private:
    std::uint8_t identifier_;
    std::uint8_t block_;
    std::uint8_t compartment_;
    std::int32_t offset_;
    std::int32_t length_;
    std::int32_t column_;
    std::int32_t row_;
    std::uint8_t cls_;
    std::string label_;
    std::string fileKey_;
    std::uint8_t valueType_;
    std::int32_t orderNumber_;
    std::unique_ptr<TFlagStringList> choices_;
    std::uint8_t readOnly_;
    std::unique_ptr<TBoundaryControl> rule_;
    Element* bufferPartner_;
    std::uint8_t mask_;
    std::vector<std::uint8_t> ownData_;  // empty when the buffer partner's bytes are used
    std::uint8_t* data_;
    bool received_ = false;
    bool held_ = false;
    bool present_ = false;
};

// Leading and trailing blanks (spaces and control characters up to space) removed.
std::string Trim(std::string_view text);

}  // namespace tvx
