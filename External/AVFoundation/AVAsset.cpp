/*
 * Loads a media asset from a file or web URL and answers questions about its tracks, duration and
 * status. Load requests go to one shared queue, where the first to run for an asset does the work
 * and later ones reuse its outcome. Web media is downloaded whole and kept in memory, while a file
 * is opened again by its path. The mutex guards the results, which the queue's threads write and
 * callers read.
 */
#include "External/AVFoundation/AVAsset.h"

#include "External/AVFoundation/MediaSource.h"
#include "External/Foundation/NSURLConnection.h"

const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVFoundationErrorDomain = "AVFoundationErrorDomain";

namespace
{
constexpr int64_t kMediaCannotBeOpened = -11829;
constexpr int64_t kDownloadFailed = -11800;

bool IsWebURL(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Collects a whole download, refusing anything larger than the limit.
class DownloadCollector : public NSURLConnectionDelegate
{
public:
    std::string bytes;
    std::string failure;
    // Set after construction, because the connection itself is built with this collector as its
    // delegate; it must be set before Run, as DidReceiveData cancels through it.
    NSURLConnection* connection = nullptr;
    bool WillSendRequest(NSURLRequest&, const NSURLResponse&) override { return true; }
    void DidReceiveResponse(const NSURLResponse& response) override
    {
        if (response.isHTTP && response.statusCode >= 400)
            failure = "the server answered " + std::to_string(response.statusCode);
        // The connection follows redirects with a target itself: one that comes
        // here has none, and its empty body is no media.
        else if (response.isHTTP && NSURLIsRedirectStatusCode(response.statusCode))
            failure = "the server sent a redirect (" + std::to_string(response.statusCode) + ") without a Location";
    }
    void DidReceiveData(const char* data, size_t length) override
    {
        // Tested before appending, so the buffer never passes the limit: with a limit of 100 and
        // 90 bytes held, 10 more are taken and 11 cancel the download.
        if (bytes.size() + length > kMaxDownloadedAssetBytes)
        {
            failure = "the media is larger than " + std::to_string(kMaxDownloadedAssetBytes) + " bytes";
            connection->Cancel();
            return;
        }
        // The body of an error answer such as a 404 page is dropped here.
        if (failure.empty())
            bytes.append(data, length);
    }
    void DidSendBodyData(uint64_t, uint64_t) override {}
    void DidFail(int32_t, const std::string& description) override { failure = description; }
    void DidFinishLoading() override {}
};

NSOperationQueue& LoadingQueue()
{
    static NSOperationQueue queue("AVAsset loading", 2);
    return queue;
}
} // namespace

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url)
{
    if (!(NSURLIsFileURL(url) && !NSURLFilePath(url).empty()) && !IsWebURL(url))
        return nullptr;
    return std::shared_ptr<AVURLAsset>(new AVURLAsset(url));
}

void AVURLAsset::WaitForAsynchronousLoads()
{
    LoadingQueue().WaitUntilAllOperationsAreFinished();
}

// The key names are ignored, since one load fills in everything. Each call queues its own
// completion, even when the asset is already loaded.
void AVURLAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>&, std::function<void()> completion)
{
    {
        std::lock_guard lock(m_Mutex);
        // Only the first request moves the status, so a later one can't turn a loaded or failed
        // asset back to loading.
        if (m_Status == AVKeyValueStatusUnknown)
            m_Status = AVKeyValueStatusLoading;
    }
    // The captured pointer keeps the asset alive until its completion has run, on a queue thread
    // and without the mutex held.
    LoadingQueue().AddOperation(
        [self = shared_from_this(), completion = std::move(completion)]
        {
            self->LoadValuesNow();
            if (completion)
                completion();
        });
}

void AVURLAsset::LoadValuesNow()
{
    // A second caller blocks until the running load returns, so its completion sees the final
    // status too. A failed load isn't tried again.
    std::call_once(m_LoadOnce, [this] { Load(); });
}

void AVURLAsset::Load()
{
    std::string error;
    std::shared_ptr<const std::string> bytes;
    if (IsWebURL(m_URL))
    {
        DownloadCollector collector;
        NSURLConnection connection(NSURLRequest{"GET", m_URL, {}, {}}, collector);
        collector.connection = &connection;
        connection.Run();
        if (collector.failure.empty())
            bytes = std::make_shared<const std::string>(std::move(collector.bytes));
        else
            error = collector.failure;
    }
    std::unique_ptr<MediaSource> media;
    // The pointer is tested, not the size: an empty download still goes to OpenBytes.
    if (error.empty())
        media = bytes ? MediaSource::OpenBytes(bytes, error) : MediaSource::OpenFile(NSURLFilePath(m_URL), error);
    // A player plays by its clock to the item's duration, which the packets
    // tell: a container that tells none, or more than its data holds, would keep
    // a player with nothing to show going. This source is only read for its facts.
    if (media && !media->MeasureDuration(error))
        media.reset();

    // Locked only now, so that readers don't wait for the download, and they see the results all
    // at once.
    std::lock_guard lock(m_Mutex);
    if (!media)
    {
        m_Status = AVKeyValueStatusFailed;
        // A 404 leaves no bytes and gives -11800; a download that arrives but can't be read as
        // media gives -11829, as does any file.
        m_Error = MakeNSError(AVFoundationErrorDomain, bytes || !IsWebURL(m_URL) ? kMediaCannotBeOpened : kDownloadFailed,
                              "The operation could not be completed", error);
        return;
    }
    m_Bytes = bytes;
    for (const MediaSource::Track& track : media->Tracks())
    {
        if (!track.isVideo && !track.isAudio)
            continue;
        m_Tracks.push_back(AVAssetTrack{track.trackID, track.isVideo ? AVMediaTypeVideo : AVMediaTypeAudio,
                                        track.width, track.height, track.nominalFrameRate});
        // Media with neither video nor audio still ends as loaded, but not playable.
        m_Playable = true;
    }
    m_Duration = media->Duration();
    m_Status = AVKeyValueStatusLoaded;
}

AVKeyValueStatus AVURLAsset::StatusOfValueForKey(const std::string&, NSErrorRef* error) const
{
    std::lock_guard lock(m_Mutex);
    if (error != nullptr)
        *error = m_Error;
    return m_Status;
}

std::vector<AVAssetTrack> AVURLAsset::TracksWithMediaType(const std::string& mediaType) const
{
    std::lock_guard lock(m_Mutex);
    std::vector<AVAssetTrack> tracks;
    for (const AVAssetTrack& track : m_Tracks)
        if (track.mediaType == mediaType)
            tracks.push_back(track);
    return tracks;
}

bool AVURLAsset::IsPlayable() const
{
    std::lock_guard lock(m_Mutex);
    return m_Playable;
}

CMTime AVURLAsset::Duration() const
{
    std::lock_guard lock(m_Mutex);
    return m_Duration;
}

// Each call opens a separate source. A web asset must have loaded first, as its bytes are kept
// only then.
std::unique_ptr<MediaSource> AVURLAsset::OpenMedia(std::string& error) const
{
    std::shared_ptr<const std::string> bytes;
    {
        std::lock_guard lock(m_Mutex);
        bytes = m_Bytes;
    }
    return bytes ? MediaSource::OpenBytes(bytes, error) : MediaSource::OpenFile(NSURLFilePath(m_URL), error);
}
