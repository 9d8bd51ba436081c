/*
 * Pins every fixed string of the updater to exact bytes: page texts, headings, messages and the
 * window's design. Each text that spans lines is built from the line ending passed in. So the same
 * expectations run once with "\n" and once with "\r\n". Names that come from outside pass through
 * IsolatedUtf8, and the last test checks that every message carrying such a name holds its
 * isolated form. The window test checks Window1Layout's control order and a few properties read
 * through FindControl.
 */
#include "updater/core/Layout.h"
#include "updater/core/ReadHeader.h"
#include "updater/core/Texts.h"

#include <gtest/gtest.h>

using namespace Flashwell;

TEST(Texts, PageTextsByteForByte) {
  // Each expectation splices in eol, so a text that hard-codes one line ending fails on the other
  // pass.
  for (const std::string eol : {"\n", "\r\n"}) {
    EXPECT_EQ(PageText("Label0", eol),
              "Step 1:" + eol + eol +
                  "With the ORIVEN or SELVRA powered off, plug the USB cable into the Device and the other end into "
                  "this computer. " + eol +
                  "Press and hold the center button and press the power button until you see the Firmware update "
                  "screen.");
    EXPECT_EQ(PageText("Label1", eol), "Step 2:" + eol + eol + "Click Next> to grab the new Firmware file.");
    // Page 2's text is split over three labels; Label2b's designed text is empty, and the wizard
    // later fills it with the version line.
    EXPECT_EQ(PageText("Label2a", eol), "Step 3:");
    EXPECT_EQ(PageText("Label2b", eol), "");
    EXPECT_EQ(PageText("Label2c", eol), "Press Next> to update the Firmware.");
    // The trailing eol belongs to the text, so a trimmed string would not match.
    EXPECT_EQ(PageText("Label3", eol), "Please wait..." + eol);
    EXPECT_EQ(PageText("Label4", eol), "Step 4:" + eol + eol + "Press Next> To Eject the Ondravel Device." + eol +
                                           "(This may take a moment...)");
    EXPECT_EQ(PageText("Label5", eol),
              "ALL DONE!" + eol + eol +
                  "Power-cycle your device and go to Settings/Service to check the Firmware version. " + eol +
                  "If your device gets stuck in Firmware Update Mode, run this Updater again." + eol);
    // Headings are single lines and take no eol from the text, so each pair of control name and
    // text holds for both passes.
    const char* headings[][2] = {{"Header0", "Start"},       {"Header1", "Oriven Found!"},
                                 {"Header2", "Ready to Update"}, {"Header3", "Updating..."},
                                 {"Header4", "Firmware Updated!"}, {"Header5", "Oriven Ejected"}};
    for (const auto& h : headings) EXPECT_EQ(PageText(h[0], eol), h[1]);
  }
}

// Page 4 once the image is on the device: as designed, or, where the read-back could not get
// past the computer's cache, saying so in place of the empty line.
TEST(Texts, UpdatedTextSaysWhereTheCopyWasCheckedOnlyInTheCache) {
  for (const std::string eol : {"\n", "\r\n"}) {
    // Without the cache flag, UpdatedText must equal Label4's designed text exactly.
    EXPECT_EQ(UpdatedText(false, eol), PageText("Label4", eol));
    // With the flag, the cache note takes the place of the empty line: "Step 4:" is followed by
    // one eol, not two.
    EXPECT_EQ(UpdatedText(true, eol), "Step 4:" + eol + "(Copy checked only as far as this computer's cache.)" + eol +
                                          "Press Next> To Eject the Ondravel Device." + eol +
                                          "(This may take a moment...)");
  }
}

TEST(Texts, MessagesByteForByte) {
  EXPECT_EQ(NotFoundMessage("\r\n"),
            "QV Device Not Found!\r\n\r\nIs your Ondravel Device connected to the computer with a USB cable and in "
            "Firmware Update Mode?\r\n\r\nYour Device should show a Blue Screen with the words 'USB FW updater' at "
            "the top.");
  // An empty reason gives "Please try again." in place of an "Error: " line, as the next case
  // shows with a reason.
  EXPECT_EQ(NotDeletedMessage("", "\n"), "Old Firmware file could not be Deleted.\n\nPlease try again.");
  EXPECT_EQ(NotDeletedMessage("firmware.bin: Read-only file system", "\r\n"),
            "Old Firmware file could not be Deleted.\r\n\r\nError: firmware.bin: Read-only file system");
  // The file name reaches the message already isolated, so the expectation builds it with
  // IsolatedUtf8 rather than plain text.
  EXPECT_EQ(BadImageMessage(OnDeviceProblem("firmware.bin"), "\n"),
            "Firmware file cannot be used!\n\n" + IsolatedUtf8("firmware.bin") +
                " lies on the device itself, and the device is emptied before the update. Please copy it to the "
                "computer first and choose the copy.");
  // The arguments are, in order, the device's name, where it is mounted and the mount that covers
  // it; both paths appear isolated.
  EXPECT_EQ(CoveredMessage("Oriven", "/media/u/ZUVA Update", "/media/u", "\n"),
            "Unable to Eject Oriven!\n\nThe Oriven is still mounted at " + IsolatedUtf8("/media/u/ZUVA Update") +
                ", but another volume is mounted over it at " + IsolatedUtf8("/media/u") +
                ".\n\nPlease unmount that volume, then press Next> again. Do not disconnect "
            "your Oriven while it is mounted.");
  EXPECT_EQ(CopyErrorMessage("No space left on device", "\n"),
            "Error Copying File!\n\nError: No space left on device");
  EXPECT_EQ(NotCopiedMessage("\n"), "Firmware did not copy.\n\nPlease try again.");
  EXPECT_EQ(EjectFailureMessage("Selvra-SD", "busy", "\n"),
            "Unable to Eject Selvra-SD!\n\nError: busy\n\nPlease disconnect your Selvra-SD, ignoring any error "
            "messages on your computer.");
  // These builders take no eol: each yields a single line.
  EXPECT_EQ(VersionText("2.12"), "Update to FW Version: 2.12");
  EXPECT_EQ(FoundHeading("Selvra-SD"), "Selvra-SD Found!");
  EXPECT_EQ(EjectedHeading("Selvra-SD"), "Selvra-SD Ejected");
}

TEST(Layout, TheDesignedWindow) {
  // The window is built with "\r\n", so Label0's text is compared against PageText with the same
  // ending.
  const WindowDesign w = Window1Layout("\r\n");
  EXPECT_EQ(w.Width, 374);
  EXPECT_EQ(w.Height, 218);
  EXPECT_EQ(w.Title, "Ondravel Firmware Updater");
  const char* order[] = {"PagePanel1", "Label0",  "Label1",       "Label2c", "Header0", "Header1", "Header2",
                         "Label2a",    "Label2b", "Label5",       "Header5", "Label3",  "ProgressBar1",
                         "Header3",    "Label4",  "ProgressBar2", "Header4", "PushButton1", "Timer1"};
  // ASSERT stops the test on a count mismatch, so the loop never indexes past the end of order.
  ASSERT_EQ(w.Controls.size(), std::size(order));
  for (std::size_t i = 0; i < w.Controls.size(); ++i) EXPECT_EQ(w.Controls[i].Name, order[i]);
  EXPECT_EQ(FindControl(w, "Label0")->Text, PageText("Label0", "\r\n"));
  // The two green headings differ in shade: 159 here, 150 for Header4.
  EXPECT_EQ(FindControl(w, "Header1")->TextColor, (Rgb{0, 159, 0}));
  EXPECT_EQ(FindControl(w, "Header4")->TextColor, (Rgb{0, 150, 0}));
  // ProgressBar2 has Label4 as its parent, not the page panel.
  EXPECT_EQ(FindControl(w, "ProgressBar2")->Parent, "Label4");
  EXPECT_FALSE(FindControl(w, "ProgressBar1")->Visible);
  EXPECT_EQ(FindControl(w, "Timer1")->PeriodMs, 1000);
  EXPECT_EQ(FindControl(w, "PushButton1")->Text, "Next>");
  // An unknown name yields nullptr rather than throwing.
  EXPECT_EQ(FindControl(w, "Nothing"), nullptr);
}

// A name from outside turns only itself: set between an isolate and its pop, its own
// direction marks (a right-to-left override among them) cannot reach the words, quotes or
// full stop of the message around it.
TEST(Texts, ANameFromOutsideTurnsOnlyItself) {
  const std::string fsi = "\xE2\x81\xA8", pdi = "\xE2\x81\xA9", rli = "\xE2\x81\xA7", rlo = "\xE2\x80\xAE";
  // Going by the expected strings: a plain name is wrapped in one fsi and pdi. A name holding its
  // own pdi gets an extra fsi in front. A name holding an unclosed rli gets an extra pdi at its
  // end. At a line break the wrapper is closed and reopened after it. The empty name stays empty.
  const struct {
    std::string name, isolated;
  } cases[] = {
      {"fw.bin", fsi + "fw.bin" + pdi},
      {"fw" + rlo + "nib.exe", fsi + "fw" + rlo + "nib.exe" + pdi},
      {"a" + pdi + rlo + "b", fsi + fsi + "a" + pdi + rlo + "b" + pdi},  // its pop cannot end the isolate
      {"a" + rli + "b", fsi + "a" + rli + "b" + pdi + pdi},               // nor its isolate outlive it
      {"a\nb" + rlo, fsi + "a" + pdi + "\n" + fsi + "b" + rlo + pdi},     // a line break ends every isolate
      {"", ""},
  };
  // On failure, the raw name is printed beside the mismatch.
  for (const auto& c : cases) EXPECT_EQ(IsolatedUtf8(c.name), c.isolated) << c.name;
  const std::string name = "fw" + rlo + "nib.exe", shown = IsolatedUtf8(name);
  // For every builder that takes an outside name, only the name matters to this check; the other
  // arguments merely complete the call, and each result must contain the isolated name as a
  // substring.
  for (const std::string& text :
       {NotFirmwareNameProblem(name), ChangedProblem(name), OnDeviceProblem(name), TooLargeProblem(name, 2, 1),
        NameNotHeldProblem(name, "\":\""), UnreadableProblem(name, "gone"), ForeignItemsMessage({name}, "\n"),
        OtherItemsMessage({"a", name}, "\n"), CoveredMessage("Oriven", name, "/media", "\n")})
    EXPECT_NE(text.find(shown), std::string::npos) << text;
}
