#include "External/GameKit/GameKit.h"

#include <cstddef>
#include <cstdint>
#include <string>

// libFuzzer target over the game service's answers as the kit reads them: the
// body of a 2xx answer, parsed as the request the first byte chooses expects
// (sign-in, players, achievement descriptions, achievements, a leaderboard's
// scores) or taken as a photo. Every answer gives records or an error, never a
// crash.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 6 == 5)
    {
        (void)GKAnswer::Image(std::move(body));
        return 0;
    }
    PropertyDictionary answer;
    if (GKAnswer::Object(body, answer) != nullptr)
        return 0;
    switch (data[0] % 6)
    {
    case 0:
        (void)GKAnswer::Player(answer);
        break;
    case 1:
        (void)GKAnswer::Players(answer);
        break;
    case 2:
        (void)GKAnswer::Descriptions(answer);
        break;
    case 3:
        (void)GKAnswer::Achievements(answer);
        break;
    default:
    {
        std::shared_ptr<GKLeaderboard> board = GKLeaderboard::Create();
        board->identifier = "board";
        (void)board->TakeAnswer(answer);
        (void)board->MaxRange();
        break;
    }
    }
    return 0;
}
