#include "External/UIKit/SDLWindowBackend.h"

#include "External/UIKit/UIApplication.h"

#include <SDL.h>

#include <cmath>

std::unique_ptr<SDLWindowBackend> SDLWindowBackend::Create(HeadlessConfiguration configuration, std::string& error)
{
    // Pacing by the clock: a window shows frames at the display's rate.
    configuration.pacing = HeadlessPacing::Clock;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        error = std::string("no window can be opened: ") + SDL_GetError();
        return nullptr;
    }
    const UIScreenConfiguration& screen = configuration.screen;
    SDL_Window* window =
        SDL_CreateWindow("RovedPlayer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(std::lround(screen.width)),
                         int(std::lround(screen.height)), SDL_WINDOW_SHOWN);
    if (!window)
    {
        error = std::string("no window can be opened: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    return std::unique_ptr<SDLWindowBackend>(new SDLWindowBackend(std::move(configuration), window));
}

SDLWindowBackend::SDLWindowBackend(HeadlessConfiguration configuration, SDL_Window* window)
    : m_Clock(std::move(configuration)), m_Window(window)
{
}

SDLWindowBackend::~SDLWindowBackend()
{
    SDL_DestroyWindow(m_Window);
    SDL_Quit();
}

bool SDLWindowBackend::WaitForRefresh(double deadline, double& refreshTime)
{
    return m_Clock.WaitForRefresh(deadline, refreshTime);
}

void SDLWindowBackend::DeliverEvents(uint64_t frame, UIApplication& application)
{
    m_Clock.DeliverEvents(frame, application);
    const uint32_t windowID = SDL_GetWindowID(m_Window);
    auto touch = [&](UITouchPhase phase, int x, int y)
    {
        UITouchReport report;
        report.identifier = 1;
        report.phase = phase;
        report.location = CGPoint{CGFloat(x), CGFloat(y)};
        application.HandleTouches(std::span<const UITouchReport>(&report, 1));
    };
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_QUIT:
            application.HandleSystemEvent(UISystemEvent::Terminate);
            return;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != windowID)
                break;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                application.HandleSystemEvent(UISystemEvent::ResignActive);
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                application.HandleSystemEvent(UISystemEvent::BecomeActive);
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            {
                application.HandleSystemEvent(UISystemEvent::Terminate);
                return;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !m_Pressed)
            {
                m_Pressed = true;
                touch(UITouchPhaseBegan, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_Pressed)
                touch(UITouchPhaseMoved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_Pressed)
            {
                m_Pressed = false;
                touch(UITouchPhaseEnded, event.button.x, event.button.y);
            }
            break;
        default:
            break;
        }
    }
}

bool SDLWindowBackend::OpenURL(const std::string& url)
{
    return SDL_OpenURL(url.c_str()) == 0;
}
