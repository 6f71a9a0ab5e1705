/*
 * Builds catalogue elements and the choice lists and boundary rules they carry. An element's bytes
 * are either its own buffer, filled with spaces, or the bytes of a buffer partner at least as
 * long, which the two then share, so a write through one shows in the other. Choice lookups map
 * codes to texts and back; a hidden choice stays in the list, marked not offered.
 */
#include "data/element.h"

#include <algorithm>
#include <cstring>

#include "data/value_codec.h"

namespace tvx {

TFlagStringList::TFlagStringList(std::string text, std::uint8_t code, std::uint8_t firstEntry) {
    Append(std::move(text), code, firstEntry);
}

void TFlagStringList::Append(std::string text, std::uint8_t code, std::uint8_t firstEntry) {
    choices_.push_back(Choice{code, std::move(text), firstEntry, true});
}

std::unique_ptr<TBoundaryControl> TBoundaryControl::Range(double upper, double lower, double extra,
                                                          double receiveOffset) {
    std::unique_ptr<TBoundaryControl> rule(new TBoundaryControl);
    rule->isRange_ = true;
    // Kept as fixed-point texts with 5 decimals; the numbers are what those texts read as.
    auto keep = [](double v, std::string& text, double& number) {
        // With a comma separator 1.5 is kept as "1,50000", and the number is parsed from a dotted
        // copy, so the text and the number hold the same rounded value.
        text = FormatFixed(v, 5);
        std::string dotted = text;
        std::replace(dotted.begin(), dotted.end(), DecimalSeparator(), '.');
        number = std::strtod(dotted.c_str(), nullptr);
    };
    keep(upper, rule->upperText_, rule->upper_);
    keep(lower, rule->lowerText_, rule->lower_);
    keep(extra, rule->extraText_, rule->extra_);
    keep(receiveOffset, rule->offsetText_, rule->offset_);
    return rule;
}

std::unique_ptr<TBoundaryControl> TBoundaryControl::Characters(std::string defaultText,
                                                               std::string allowed) {
    std::unique_ptr<TBoundaryControl> rule(new TBoundaryControl);
    rule->isRange_ = false;
    // A character rule keeps its default text where a range keeps its extra text.
    rule->extraText_ = std::move(defaultText);
    rule->allowed_ = std::move(allowed);
    return rule;
}

Element::Element(ElementDefinition s)
    : identifier_(s.identifier),
      block_(s.block),
      compartment_(s.compartment),
      offset_(s.offset),
      length_(std::max<std::int32_t>(s.length, 0)),
      column_(s.column),
      row_(s.row),
      cls_(s.cls),
      label_(std::move(s.label)),
      fileKey_(std::move(s.fileKey)),
      valueType_(s.valueType),
      orderNumber_(s.orderNumber),
      choices_(std::move(s.choices)),
      readOnly_(s.readOnly),
      rule_(std::move(s.rule)),
      bufferPartner_(s.bufferPartner),
      mask_(s.mask) {
    // This element sees the partner's bytes from their first byte on.
    if (bufferPartner_ != nullptr && bufferPartner_->Length() >= length_) {
        data_ = bufferPartner_->Data();
    } else {
        // A partner too short to hold this element's bytes cannot be shared safely.
        bufferPartner_ = nullptr;
        // A fresh element is blank: every byte is a space.
        ownData_.assign(static_cast<std::size_t>(length_), 0x20);
        data_ = ownData_.data();
    }
}

std::string Element::RawText() const {
    return std::string(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(length_));
}

void Element::CopyRawBytes(const std::uint8_t* source, std::int32_t count) {
    // Only a copy of exactly the element's length is taken. A mismatch or a zero count leaves the
    // bytes as they were.
    if (count != length_ || count <= 0) return;
    std::memcpy(data_, source, static_cast<std::size_t>(count));
}

bool Element::HideChoice(std::string_view text) {
    if (!choices_) return false;
    for (Choice& c : choices_->Choices()) {
        if (c.text == text) {
            // Only the first choice with this text is hidden.
            c.offered = false;
            return true;
        }
    }
    return false;
}

void Element::ReplaceChoiceList(std::unique_ptr<TFlagStringList> list) {
    choices_ = std::move(list);
}

std::optional<std::string> Element::ChoiceTextForCode(std::uint8_t code) const {
    if (!choices_) return std::nullopt;
    for (const Choice& c : choices_->Choices()) {
        if (c.code == code) return c.text;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> Element::ChoiceCodeForText(std::string_view text) const {
    if (!choices_) return std::nullopt;
    for (const Choice& c : choices_->Choices()) {
        // The stored text is trimmed before the comparison but the given text is not, so callers
        // pass it already trimmed.
        if (Trim(c.text) == text) return c.code;
    }
    return std::nullopt;
}

std::string Trim(std::string_view text) {
    // Every byte at or below a space, control characters included, counts as blank; bytes above
    // 127 do not, because of the unsigned cast.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

}  // namespace tvx
