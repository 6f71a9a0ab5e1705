#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <mutex>

#include "data/element_head.h"
#include "test_catalogue.h"
#include "ui/pages/page_area.h"
#include "ui/pages/tab_control.h"

namespace tvx::test {

// The page area on a client area of the window's size, over a catalogue activated for a
// software version and filled as after a read of nine compartments.
class PageAreaTest : public ::testing::Test {
  protected:
    explicit PageAreaTest(const std::string& version = "13.01.02") { Load(version); }

    void Load(const std::string& version) {
        pages_.reset();
        head_ = ActivatedCatalogue(version);
        FillAsRead(*head_);
        client_ = std::make_unique<QWidget>();
        client_->resize(811, 546);
        pages_ = std::make_unique<ui::PageArea>(*client_, [this](const auto& f) {
            std::lock_guard lock(mutex_);
            f(*head_);
        });
        pages_->BuildBindings();
        client_->show();  // offscreen: lays the widgets out as on a screen
        pages_->RefreshChoices(*head_);
        pages_->RebuildTabs(*head_);
    }

    // Selects the tab with the caption and runs the tab change, as the window does.
    void ShowPage(const QString& caption, bool modeEntered = true) {
        QTabBar* bar = pages_->TabControl1()->TabBar();
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == caption) bar->setCurrentIndex(i);
        }
        ASSERT_EQ(bar->tabText(bar->currentIndex()), caption);
        std::lock_guard lock(mutex_);
        ASSERT_TRUE(pages_->TabChange(*head_, modeEntered));
    }

    template <typename T = QWidget>
    T* Get(const char* name) const {
        T* w = client_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::mutex mutex_;
    std::unique_ptr<ElementHead> head_;
    std::unique_ptr<QWidget> client_;
    std::unique_ptr<ui::PageArea> pages_;
};

}  // namespace tvx::test
