#pragma once

#include "core/settings.h"
#include "store/store.h"
#include "ui/kit/frame.h"
#include "ui/projectlist/projectlistscreen.h"

#include <QTest>

#include <functional>
#include <memory>

namespace testsupport {

// Shows the project list of store in a new frame as the program shows it at
// start, for the suites that drive the whole window; true once the window is
// exposed and active. With a shutdown sequence the frame runs it when it
// closes, as the program's does.
inline bool showProjectListWindow(std::unique_ptr<Frame> &frame, ProjectListScreen *&list,
                                  Store &store, Settings &settings,
                                  const std::function<void()> &shutdownSequence = {})
{
    frame = std::make_unique<Frame>();
    if (shutdownSequence)
        frame->setShutdownSequence(shutdownSequence);
    list = new ProjectListScreen(store, settings, frame.get());
    frame->setBaseScreen(list);
    list->initialise();
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get()))
        return false;
    frame->activateWindow();
    return QTest::qWaitForWindowActive(frame.get());
}

}  // namespace testsupport
