#pragma once

#include <memory>
#include <vector>

#include "edit/page_edits.h"
#include "link/write_receipt.h"

namespace tvx::ui {

// The values the pages and the clock set into elements for writes not yet ended, as they were
// before, apply by apply, each with the receipts of its writes. When an apply's writes have
// ended, what the controller acknowledged stays; only the values of records it did not take are
// put back. An apply that ended well is never touched by a later one that fails.
class UnconfirmedValues {
  public:
    void Started(std::vector<ElementValue> before,
                 std::vector<std::shared_ptr<const WriteReceipt>> receipts);

    enum class Settle { kSucceeded, kEnded };
    // Settles the applies whose writes have ended, oldest first, up to the first that is still
    // running (or, with kSucceeded, up to the first that did not end well: its failure is still
    // to be reported). Call with the values' lock held. Returns the values put back.
    std::vector<const Element*> Settled(Settle which);

    bool Empty() const { return applies_.empty(); }

  private:
    struct Apply {
        std::vector<ElementValue> before;
        std::vector<std::shared_ptr<const WriteReceipt>> receipts;

        bool Ended() const;
        bool Succeeded() const;
        bool Took(const Element& element) const;
        bool Covers(const Element& element) const;
    };
    std::vector<Apply> applies_;
};

}  // namespace tvx::ui
