/*
 * Checks the pure layout functions for the capture view, the bars, the focus box, window placement
 * and SDI view groups. Each test builds an input, calls one function and compares the rectangles
 * it returns, edge by edge, with numbers traced by hand.
 */
#include "shell/core/layout/SdiLayout.h"
#include "shell/core/layout/ViewGeometry.h"

#include <gtest/gtest.h>

namespace {

// Compares each edge on its own, so a failure names the edge that is off.
void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(CaptureViewGeometry, SplitUpperAreaAndFittedLivePicture) {
    const RECT client{0, 0, 720, 600};
    EXPECT_EQ(CaptureViewSplit(client), 400);
    // With a 600-high client the split falls at 400. The upper area starts one pixel outside the
    // client and ends five pixels short of its right edge and of the split.
    ExpectRect(CaptureViewUpperArea(client), -1, -1, 715, 395);
    auto live = CaptureViewLiveRect(client, 640, 480);
    ASSERT_TRUE(live);
    // A 640×480 picture scaled to 474 wide keeps 4:3, since 474 × 3/4 = 355.5, which truncates to
    // 355.
    ExpectRect(*live, 121, 20, 121 + 474, 20 + 355);
    auto preview = CaptureViewPreviewRect(client, 0, 0);
    ASSERT_TRUE(preview);
    // Without a picture size, the preview spans the whole width below the split, from 416 to 602.
    ExpectRect(*preview, 0, 416, 720, 602);
    preview = CaptureViewPreviewRect(client, 640, 480);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->right - preview->left, 248); // 186 × 4/3
    // The preview's width follows its height at 4:3 and is centred: (720 − 248) / 2 = 236.
    EXPECT_EQ(preview->left, (720 - 248) / 2);
    // A tall, narrow view fits by height.
    live = CaptureViewLiveRect(RECT{0, 0, 300, 900}, 100, 100);
    ASSERT_TRUE(live);
    // In a 300×900 view the width limits a square picture, so both sides come out equal.
    EXPECT_EQ(live->right - live->left, live->bottom - live->top);
}

TEST(CaptureViewGeometry, NothingIsLaidOutWithoutSizes) {
    EXPECT_FALSE(CaptureViewLiveRect(RECT{0, 0, 720, 600}, 0, 480));
    EXPECT_FALSE(CaptureViewLiveRect(RECT{0, 0, 720, 600}, 640, 0));
    EXPECT_FALSE(CaptureViewLiveRect(RECT{0, 0, 0, 600}, 640, 480));
    EXPECT_FALSE(CaptureViewLiveRect(RECT{0, 0, 30, 30}, 640, 480)); // nothing left after the margins
    EXPECT_FALSE(CaptureViewPreviewRect(RECT{0, 0, 720, 0}, 640, 480));
}

// The multi button starts past the 200-wide pane, and the thumb button sits 8 after it. The
// picture is held to the right edge, and the lens controls go leftwards from 842 with 3 between
// them.
TEST(BarGeometry, TopMenuPlacesButtonsPictureAndLensControls) {
    TopMenuInput in;
    in.client = RECT{0, 0, 1000, 40};
    in.paneWidth = 200;
    in.up = SIZE{60, 32};
    in.multi = SIZE{70, 30};
    in.pictureWidth = 150;
    for (SIZE& s : in.lens)
        s = SIZE{50, 20};
    TopMenuLayout out = LayoutTopMenu(in);
    ExpectRect(out.multi, 233, 5, 303, 35);
    ExpectRect(out.thumb, 311, 5, 381, 35);
    ExpectRect(out.picture, 850, 0, 1000, 40);
    ExpectRect(out.band, 0, -1, 849, 43);
    ExpectRect(out.lens[0], 792, 10, 842, 30);
    ExpectRect(out.lens[1], 739, 10, 789, 30);
    EXPECT_EQ(out.minimumWidth, 381 + 150 + 24);
    EXPECT_FALSE(out.upShown);

    in.thumbnailDown = true;
    in.client.right = 400; // the picture would overlap 829: it moves right
    // At 400 wide the picture would start at 250, left of the thumb's 381, so it is placed at 381
    // instead.
    out = LayoutTopMenu(in);
    ExpectRect(out.band, 0, 0, 203, 40);
    EXPECT_TRUE(out.upShown);
    ExpectRect(out.up, 10, 4, 70, 36);
    EXPECT_EQ(out.picture.left, 381);

    // Wide lens controls beside a narrow pane: the minimum holds them all, the first 8 from the
    // left edge.
    in.thumbnailDown = false;
    in.paneWidth = 40;
    in.lensShown = true;
    for (SIZE& s : in.lens)
        s = SIZE{90, 20};
    // A first call only yields the minimum width; the second lays the bar out at exactly that
    // width.
    in.client.right = LayoutTopMenu(in).minimumWidth;
    out = LayoutTopMenu(in);
    EXPECT_EQ(out.lens[5].left, 8);
    in.lensShown = false; // hidden, they ask for nothing
    // With the pane at 40 the thumb ends 160 earlier, at 221, and hidden lens controls add nothing
    // to that minimum.
    EXPECT_EQ(LayoutTopMenu(in).minimumWidth, 221 + 150 + 24);
}

TEST(BarGeometry, CompositionBarAndControlBarSizes) {
    CompositionBarInput in;
    in.client = RECT{0, 0, 800, 127};
    in.settings = in.start = in.height = SIZE{80, 24};
    in.combo = SIZE{120, 22};
    in.label = SIZE{90, 12};
    in.initialMenu = SIZE{90, 30};
    // Buttons are set right to left from 790 with 5 between them. The combo ends 5 left of the
    // height button, and the label shares the combo's left edge.
    CompositionBarLayout out = LayoutCompositionBar(in);
    ExpectRect(out.settings, 710, 98, 790, 122);
    ExpectRect(out.start, 625, 98, 705, 122);
    ExpectRect(out.height, 540, 98, 620, 122);
    ExpectRect(out.combo, 415, 95, 535, 117);
    ExpectRect(out.label, 415, 90, 505, 102);
    ExpectRect(out.initialMenu, 8, 48, 98, 78);

    // Docked sizes add 9 to the floating width (vertical) or height (horizontal). With these
    // arguments an extent is kept between 32 and 900.
    ControlBarSizes s = ControlBarSizesFor(SIZE{150, 400});
    EXPECT_EQ(s.floating.cx, 150);
    EXPECT_EQ(s.vertical.cx, 159);
    EXPECT_EQ(s.vertical.cy, 400);
    EXPECT_EQ(s.horizontal.cy, 409);
    EXPECT_EQ(ClampControlBarExtent(5, 100, 800), 32);
    EXPECT_EQ(ClampControlBarExtent(2000, 100, 800), 900);
    EXPECT_EQ(ClampControlBarExtent(300, 100, 800), 300);

    // The list fills the client from the title's bottom, 22, downwards, and the title reaches 2
    // past the client's right edge.
    FocusBoxLayout fb = LayoutFocusBox(RECT{0, 0, 180, 500}, RECT{2, 2, 60, 22});
    EXPECT_EQ(fb.title.right, 182);
    EXPECT_EQ(fb.countLeft, 119);
    ExpectRect(fb.list, 2, 22, 180, 500);
}

TEST(BarGeometry, FocusBoxButtonsStackFromBothEnds) {
    SIZE sizes[9];
    for (SIZE& s : sizes)
        s = SIZE{60, 24};
    // With 24-high buttons in a 100×600 client below a title at 30, the last button ends 20 above
    // the bottom, centred at 20–80. Button 0 starts 20 below the title, and button 1 follows 10
    // after button 0's bottom at 74.
    FocusBoxButtonsLayout out = LayoutFocusBoxButtons(RECT{0, 0, 100, 600}, 30, sizes);
    EXPECT_GE(out.minimumHeight, 16 * 24);
    ExpectRect(out.button[8], 20, 556, 80, 580);
    EXPECT_EQ(out.button[7].bottom, out.button[8].top - 24);
    EXPECT_EQ(out.button[0].top, 50);
    EXPECT_EQ(out.button[1].top, 84);
    EXPECT_GT(out.button[2].top, out.button[1].bottom);
    EXPECT_LT(out.button[3].bottom, out.button[4].top);
}

// A bar as low as the minimum height keeps every button inside it and apart from the others,
// below a title or without one, with buttons of any height.
TEST(FocusBoxButtons, AtTheMinimumHeightNoButtonComesOverAnother) {
    for (int height : {14, 24, 40})
        for (int titleBottom : {0, 40}) {
            SCOPED_TRACE(std::to_string(height) + " high below " + std::to_string(titleBottom));
            SIZE sizes[9];
            for (SIZE& s : sizes)
                s = SIZE{60, height};
            // This probe only yields the minimum height; the real layout below uses exactly that
            // height.
            const FocusBoxButtonsLayout probe =
                LayoutFocusBoxButtons(RECT{0, 0, 100, 100}, titleBottom, sizes);
            const RECT client{0, 0, 100, probe.minimumHeight};
            const FocusBoxButtonsLayout out = LayoutFocusBoxButtons(client, titleBottom, sizes);
            for (int i = 0; i < 9; ++i) {
                EXPECT_GE(out.button[i].top, titleBottom) << i;
                EXPECT_LE(out.button[i].bottom, client.bottom) << i;
                for (int j = i + 1; j < 9; ++j)
                    EXPECT_TRUE(out.button[i].bottom <= out.button[j].top ||
                                out.button[j].bottom <= out.button[i].top)
                        << i << " and " << j;
            }
        }
}

TEST(WindowPlacement, OffDisplayPlacementMovesOntoTheFirstDisplay) {
    const std::vector<RECT> displays{RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
    const RECT onSecond{2000, 100, 2800, 700};
    // A window wholly on the second display stays where it is.
    ExpectRect(PlaceOnDisplays(onSecond, displays), 2000, 100, 2800, 700);
    const RECT gone{5000, 3000, 5800, 3600};
    // A window on no display is centred on the first: (1920 − 800) / 2 = 560 and (1080 − 600) / 2
    // = 240.
    ExpectRect(PlaceOnDisplays(gone, displays), 560, 240, 1360, 840);
    const RECT huge{-9000, -9000, -5000, -4000};
    // A window larger than the first display is given that whole display.
    ExpectRect(PlaceOnDisplays(huge, displays), 0, 0, 1920, 1080);
    const RECT sliver{1915, 1075, 2500, 1500}; // a few pixels on screen are not enough
    // The 585×425 window is centred and truncated: (1920 − 585) / 2 = 667.5 becomes 667, and (1080
    // − 425) / 2 = 327.5 becomes 327.
    ExpectRect(PlaceOnDisplays(sliver, displays), 667, 327, 1252, 752);
}

TEST(SdiActivation, GroupsSwitchAsWholesAndSplitterSizesFollowTheTemplates) {
    SdiLayout sdi;
    const int left = sdi.Add({-1, 0, 0});
    const int thumbs = sdi.Add({0, 0, 1});
    const int tree = sdi.Add({0, 0, 0});
    const int capture = sdi.Add({-1, 0, 0});
    const int vossaImage = sdi.Add({1, 1, 0});
    const int vossaLive = sdi.Add({1, 0, 0});
    auto shapes = sdi.SplitterShapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], std::make_pair(1, 2));
    EXPECT_EQ(shapes[1], std::make_pair(2, 1));

    // Views added with -1 first are shown alone. Views sharing another first value are shown and
    // hidden together with their splitter.
    auto s = sdi.Activate(left);
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(s.show, std::vector<int>{left});
    s = sdi.Activate(thumbs);
    EXPECT_EQ(s.hide, std::vector<int>{left});
    EXPECT_EQ(s.show, (std::vector<int>{thumbs, tree}));
    EXPECT_EQ(s.showSplitter, 0);
    s = sdi.Activate(tree);
    EXPECT_TRUE(s.sameGroup);
    EXPECT_TRUE(s.hide.empty());
    EXPECT_TRUE(sdi.IsVisible(thumbs));
    EXPECT_EQ(sdi.Active(), tree);
    // Activating the view already active, or an id never added (99 below), reports no change.
    EXPECT_FALSE(sdi.Activate(tree).changed);
    s = sdi.Activate(capture);
    EXPECT_EQ(s.hide, (std::vector<int>{thumbs, tree}));
    EXPECT_EQ(s.hideSplitter, 0);
    EXPECT_FALSE(sdi.IsSplitterVisible(0));
    EXPECT_TRUE(sdi.IsVisible(capture));
    s = sdi.Activate(vossaLive);
    EXPECT_EQ(s.show, (std::vector<int>{vossaImage, vossaLive}));
    EXPECT_TRUE(sdi.IsSplitterVisible(1));
    EXPECT_FALSE(sdi.IsVisible(capture));
    EXPECT_FALSE(sdi.Activate(99).changed);

    EXPECT_EQ(SdiLayout::InitialPaneSize(""), std::make_pair(230, 230));
    EXPECT_EQ(SdiLayout::InitialPaneSize("300,200"), std::make_pair(300, 200));
    // The -1 falls back to 230 and the second value comes out as 150; the remaining fields leave
    // the pair unchanged.
    EXPECT_EQ(SdiLayout::InitialPaneSize("-1,,150,1,2,3,4,5,6,7,8,9"), std::make_pair(230, 150));
}

} // namespace
