// Modal dialogs: a framed box in the middle of the screen with a few of the shared dialog controls and
// up to three answer handlers. At most one is open (gCurrentDialog); while it is open the page behind
// keeps drawing but takes no input, and the menu frame runs the dialog's input routine by its kind.
#pragma once

#include <cstdint>

#include "game/frontend/menu_state.h"

class AbstractControl;
class EditControl;
class ImageButton;
class PasswordControl;
class ScrollTextTerminal;

class AbstractDialog;
// An answer: called with the dialog; a handler that closes it deletes gCurrentDialog and nulls it.
using DialogHandler = void (*)(AbstractDialog* dialog);

// Dialog kinds: the input routine the menu frame runs for the open dialog.
enum DialogKind : int16_t {
  kDialogLogin = 1,
  kDialogOneButton = 2,
  kDialogLeaveRace = 3,
  kDialogJoinFailure = 4,
  kDialogServerPassword = 5,
  kDialogChampRetire = 6,
  kDialogChampSave = 7,
};

inline constexpr int kDialogControls = 10;
inline constexpr int16_t kDialogWidth = 400;
inline constexpr int16_t kDialogHeight = 224;

class AbstractDialog {
 public:
  AbstractDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture);
  virtual ~AbstractDialog() = default;
  AbstractDialog(const AbstractDialog&) = delete;
  AbstractDialog& operator=(const AbstractDialog&) = delete;

  // The setters store the handler (or, where a class has no such answer, clear it); a fire calls the
  // stored handler when there is one.
  virtual void setFirstHandler(DialogHandler handler) { first = handler; }
  virtual void fireFirstHandler() { fire(first); }
  virtual void setSecondHandler(DialogHandler handler) { second = handler; }
  virtual void fireSecondHandler() { fire(second); }
  virtual void setThirdHandler(DialogHandler handler) { third = handler; }
  virtual void fireThirdHandler() { fire(third); }
  virtual void draw() = 0;

  int16_t x;
  int16_t y;
  int16_t framePicture;  // the top band: this picture at (x, y) and the next at (x + 256, y)
  int16_t bodyPicture;
  DialogHandler first = nullptr;
  DialogHandler second = nullptr;
  DialogHandler third = nullptr;
  int16_t kind;
  AbstractControl* controls[kDialogControls] = {};

 protected:
  void fire(DialogHandler handler) {
    if (handler != nullptr) handler(this);
  }
  // The black body with its borders and the frame's two halves.
  void drawFrame();
  // The black band below the body (y + 160, 400 x 64).
  void drawLowerBand();
  // Redraws the controls in order: up to the first empty entry, or every entry skipping empty ones.
  void redrawControls(bool skipEmpty);
};

class ServerPasswordDialog : public AbstractDialog {
 public:
  // `unused` is taken and not kept.
  ServerPasswordDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture,
                       int16_t caption1, int16_t caption2, PasswordControl* password, ImageButton* ok,
                       ImageButton* cancel, int32_t unused, ScrollTextTerminal* list);
  void draw() override;

  int16_t caption1;
  int16_t caption2;
  PasswordControl* password;
  ImageButton* ok;
  ImageButton* cancel;
  ScrollTextTerminal* list;
};

class PasswordDialog : public AbstractDialog {
 public:
  PasswordDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture, int16_t caption1,
                 int16_t caption2, EditControl* userName, PasswordControl* password, AbstractControl* firstButton,
                 AbstractControl* secondButton, AbstractControl* extra, ScrollTextTerminal* list);
  void draw() override;

  int16_t caption1;
  int16_t caption2;
  EditControl* userName;
  PasswordControl* password;
  AbstractControl* firstButton;
  AbstractControl* secondButton;
  AbstractControl* extra;  // may be null
  ScrollTextTerminal* list;
};

class YesNoDialog : public AbstractDialog {
 public:
  YesNoDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture, AbstractControl* yes,
              AbstractControl* no, ScrollTextTerminal* list);
  void setThirdHandler(DialogHandler) override { third = nullptr; }
  void fireThirdHandler() override {}
  void draw() override;

  AbstractControl* yes;
  AbstractControl* no;
  ScrollTextTerminal* list;
  // The front-end picture that says what the question is about, drawn over the middle of its top bar
  // (256 x 16, over the frame's lower 16 rows); -1 none.
  int16_t titlePicture = -1;
};

class OKDialog : public AbstractDialog {
 public:
  OKDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture, AbstractControl* button,
           ScrollTextTerminal* list);
  void setSecondHandler(DialogHandler) override { second = nullptr; }
  void fireSecondHandler() override {}
  void setThirdHandler(DialogHandler) override { third = nullptr; }
  void fireThirdHandler() override {}
  void draw() override;

  AbstractControl* button;
  ScrollTextTerminal* list;
};

class WaitForGameDialog : public AbstractDialog {
 public:
  WaitForGameDialog(int16_t kind, int16_t x, int16_t y, int16_t framePicture, int16_t bodyPicture,
                    AbstractControl* control, const int32_t values[6]);
  void setThirdHandler(DialogHandler) override { third = nullptr; }
  void fireThirdHandler() override {}
  void draw() override;

  AbstractControl* control;
  int32_t values[6] = {};
};

// The dialogs' place: (screen width / 2 - 200, screen height / 2 - 112).
int16_t dialogX();
int16_t dialogY();

// The remembered highlighted row of each dialog kind (-1: none).
extern int16_t gDialogRows[8];

// Deletes the open dialog, if any (the screen behind stays as it is).
void closeCurrentDialog();

// The highlight logic of dialogs: the forced row when given and present, else the first control under
// the pointer (empty entries skipped), else -1; on a change the old control's highlight is cleared and
// the new one's set. The mouse alone highlights.
void handleDialogControls(int16_t px, int16_t py, uint32_t now, int16_t forcedRow, int16_t* row);

// The input routines by kind (they act on gCurrentDialog).
void passwordDialogFrame();
void oneButtonDialogFrame();
void okDialogFrame();
void serverPasswordDialogFrame();
// The yes/no pattern the leave-race and championship dialogs follow: row 0 the first answer, row 1
// the second.
void yesNoDialogFrame();
// The input of a yes/no dialog, its highlighted row in `row`: the pointer highlights an answer and a
// click on it answers (the text list answers nothing); Up, Down, Tab and Shift+Tab move the highlight
// between yes (0) and no (1) and keep it until the mouse moves; Enter takes the highlighted answer and
// Escape answers no. A change of the highlighted answer plays sound 5. The answered row, else -1.
int16_t yesNoDialogInput(AbstractDialog* dialog, int16_t* row);

// Opens the server password prompt over whatever dialog was open.
void showServerPasswordDialog();
void acceptServerPassword(AbstractDialog* dialog);
void cancelServerPassword(AbstractDialog* dialog);
void serverPasswordNoop(AbstractDialog* dialog);

// Every remembered row back to -1 and no dialog open (a fresh front end).
void resetDialogs();
