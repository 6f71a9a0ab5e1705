#pragma once

class QLabel;

namespace tvx::ui {

// Makes a label tell assistive tools exactly what it shows. Its accessible name is its text at the
// moment it is asked, so a result label reads as its value ("03"), never as its caption
// ("Recoveries"), and stays current whoever writes the text; an empty label has an empty name
// instead of borrowing its caption's or its group's. The caption that names the label (a label
// whose buddy it is) reaches the tools as its "labelled by" relation. Call before the label is
// first given text or shown: the tools remember a label's interface from its first use.
void NameByShownText(QLabel& label);

}  // namespace tvx::ui
