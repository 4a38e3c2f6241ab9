/*
 * Passes a button's address to the current application, which opens it.
 */
#include "services/Promoter.h"

#include "engine/system/Application.h"

namespace zoo {

void Promoter::OpenURL(const std::string& url) {
    engine::Application::Current().OpenURL(url);
}

} // namespace zoo
