#pragma once
// The talking presenter that slides in over the home screen (the review prompt uses it) and the
// news section with its shortcuts.

#include <string>

#include "menu/MenuPart.h"
#include "platform/time/Routine.h"

namespace trovanix {

class Label;

class MenuPresenter : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    GameObject* _talkingManager = nullptr;
    GameObject* _talkingManagerWidget = nullptr;
    GameObject* _talkingManagerModel = nullptr;
    GameObject* _talkingManagerCamera = nullptr;
    GameObject* _talkingManagerDialogueWindow = nullptr;
    Label* _talkingManagerLine = nullptr;  // the dialogue window's text
    std::string _talkingManagerLineKey = "TalkingManager_Line_";
    GameObject* _WhatsNewSection = nullptr;

    static void describeFields(FieldTable<MenuPresenter>& fields);
    static void describeHandlers(PartHandlerTable<MenuPresenter>& handlers);

    // ---- Handlers ------------------------------------------------------------------------
    void TweenTalkingManagerIn();
    void TweenTalkingManagerOut();
    void ShowDialogueWindow();
    void DisableTalkingManager();
    void TalkingManagerNext(GameObject* button);
    // The dialogue window says line `line` (the key _talkingManagerLineKey + line).
    void SayLine(int line);
    void TalkingManagerFinishTalking();
    void TryAgainNoInternet();
    void StartNewsRefresh();
    void NewsOpenThirdWarehouse();
    void NewsOpenSantaWarehouse();

    Routine UpdateNewsSection();
    void showNews(bool shown);
};

}  // namespace trovanix
