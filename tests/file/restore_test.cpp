// Loading a file that was read from the controller earlier (an as-found copy) puts the
// controller back exactly as the file holds it, also where it has gained something since.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/element_ids.h"
#include "file/calibration_diff.h"
#include "file/comparison_report.h"
#include "link/task_builders.h"
#include "sim_load_fixture.h"

namespace tvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class RestoreTest : public test::SimLoadTest, public ::testing::WithParamInterface<LoadScope> {
  protected:
    // A third product added in the controller (the file, read before, holds two), and read.
    void AddProduct() {
        controller_->SetElementBytes(id::kProductList, 0, 0, 0, {3});
        controller_->SetElementBytes(id::kProductList, 0, 1, 3, Text("ADBLUE "));
        controller_->SetElementBytes(id::kProductList, 0, 2, 3, Text("0.850"));
        controller_->SetElementBytes(id::kProductList, 0, 3, 3, Text("Y"));
        const auto read = Run([](ElementHead& h) { return FullReadTask(h); });
        ASSERT_TRUE(read && read->message == MSG_TRANSFER_DONE);
    }
};

TEST_P(RestoreTest, AProductAddedSinceTheFileIsEmptied) {
    Prepare();
    AddProduct();
    if (HasFatalFailure()) return;
    const std::string path = WriteFile("as-found.tvx", saved_);

    // Before anything is written, the comparison says the product goes.
    const FileComparison before =
        WithCatalogue([this](ElementHead& h) { return CompareWithFile(h, saved_); });
    ASSERT_TRUE(before.ok);
    ASSERT_EQ(before.differences.size(), 1u);
    EXPECT_EQ(DifferenceInWords(before.differences[0], "K.O.R.T."),
              "K.O.R.T., Product List row 3: the controller holds ADBLUE, 0.850, YES; the file "
              "gives no row 3");

    const test::Told told = Load(path, saved_, GetParam());
    EXPECT_TRUE(told.done) << told.why;
    EXPECT_EQ(controller_->ElementBytes(id::kProductList, 0, 1, 3), Text("       "));
    EXPECT_EQ(controller_->ElementBytes(id::kProductList, 0, 3, 3), Text("N"));
    // Its neighbours are the file's.
    EXPECT_EQ(test::SettingsOf(*controller_).at({id::kProductList, 0, 1, 2}),
              original_.at({id::kProductList, 0, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Scopes, RestoreTest,
                         ::testing::Values(LoadScope::kWholeFile, LoadScope::kChangedOnly),
                         [](const ::testing::TestParamInfo<LoadScope>& info) {
                             return info.param == LoadScope::kWholeFile ? "WholeFile"
                                                                        : "ChangedRecords";
                         });

}  // namespace
}  // namespace tvx
