#include "platform/movie.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/draw_batch.h"
#include "platform/movie_stream.h"
#include "platform/pixels.h"
#include "platform/sound_pcm_stream.h"

namespace {

// Sound is decoded this far ahead of the picture, and the queue the mixer
// plays from holds a few times that.
constexpr int64_t kSoundLeadUs = 250'000;
constexpr int kSoundQueueSeconds = 4;
// The sound may drift from the picture by one video frame before it is
// set back in step, but never by less than the audio device's burst.
constexpr int64_t kMinSoundDriftUs = 50'000;
constexpr int kSoundChunkFrames = 1024;

struct MoviePlayback {
  std::unique_ptr<MovieStream> stream;
  std::shared_ptr<KitPixels> pixels;
  std::unique_ptr<KitPcmStream> sound;
  int64_t frameTimeUs = 1;
  int64_t durationUs = 0;
  int64_t positionUs = 0;
  int64_t lastClockUs = 0;
  double speed = 1.0;
  bool playing = false;
  float gain = 1.0f;
  int64_t soundNext = 0;  // the next sample to queue
  std::vector<float> chunk = std::vector<float>(kSoundChunkFrames * 2);
};

struct KitMovieGraph : KitGraph {
  MoviePlayback movie;
};

std::vector<int32_t>& movieGraphs() {
  static std::vector<int32_t> graphs;
  return graphs;
}

MoviePlayback* movieOf(int32_t graph) {
  auto* g = dynamic_cast<KitMovieGraph*>(kitGraphOf(graph));
  return g ? &g->movie : nullptr;
}

int64_t soundSampleAt(const MoviePlayback& m, int64_t us) {
  return static_cast<int64_t>(static_cast<double>(us) * m.sound->rate() / 1e6);
}

// Brings the picture to the frame due; a stream that breaks off stops.
void showFrameDue(MoviePlayback& m) {
  const int64_t due = std::min(m.positionUs / m.frameTimeUs, m.stream->frameCount() - 1);
  if (due == m.stream->currentFrame()) return;
  const int64_t before = m.stream->currentFrame();
  const bool reached = m.stream->advanceTo(due);
  if (m.stream->currentFrame() != before || reached) {
    // Draws recorded from the old frame are drawn before it changes.
    kitFlushDraws();
    m.stream->picture(m.pixels->data.data());
    ++m.pixels->changes;  // still opaque: every frame is written with alpha 255
  }
  if (!reached) m.playing = false;
}

void feedSound(MoviePlayback& m) {
  if (!m.sound) return;
  const bool audible = m.playing && m.speed > 0;
  m.sound->setPlaying(audible);
  if (!audible) return;
  const int64_t due = soundSampleAt(m, m.positionUs);
  const int64_t tolerance = soundSampleAt(m, std::max(m.frameTimeUs, kMinSoundDriftUs));
  if (std::llabs(m.sound->position() - due) > tolerance) {
    m.sound->restart(due);
    m.soundNext = due;
  }
  const int64_t until = due + soundSampleAt(m, static_cast<int64_t>(kSoundLeadUs * std::max(1.0, m.speed)));
  const int64_t room = int64_t{kSoundQueueSeconds} * m.sound->rate() - (m.sound->queuedEnd() - m.sound->position());
  int64_t allowed = std::min(until - m.soundNext, room);
  while (allowed > 0) {
    const int n = static_cast<int>(std::min<int64_t>(allowed, kSoundChunkFrames));
    const int got = m.stream->takeSound(m.soundNext, n, m.chunk.data());
    if (got <= 0) break;
    const int queued = m.sound->push(m.chunk.data(), got);
    m.soundNext += got;
    allowed -= got;
    if (queued < got) break;
  }
}

void updateMovie(MoviePlayback& m, int64_t nowUs) {
  if (m.playing) {
    const double step = static_cast<double>(nowUs - m.lastClockUs) * m.speed;
    m.positionUs = std::min(m.durationUs, m.positionUs + std::max<int64_t>(0, static_cast<int64_t>(step)));
    if (m.positionUs >= m.durationUs) m.playing = false;
  }
  m.lastClockUs = nowUs;
  showFrameDue(m);
  feedSound(m);
}

}  // namespace

bool kitIsOggData(const void* bytes, size_t size) {
  return MovieStream::looksLikeOgg(static_cast<const uint8_t*>(bytes), size);
}

int32_t kitLoadMovieGraph(std::vector<uint8_t> bytes) {
  std::unique_ptr<MovieStream> stream = MovieStream::open(std::move(bytes));
  if (!stream) return -1;
  auto graph = std::make_unique<KitMovieGraph>();
  auto pixels = std::make_shared<KitPixels>();
  pixels->width = stream->width();
  pixels->height = stream->height();
  pixels->data.assign(static_cast<size_t>(pixels->width) * pixels->height, 0xFF000000u);
  pixels->opaque = 1;  // every frame is written with alpha 255
  graph->width = pixels->width;
  graph->height = pixels->height;
  graph->pixels = pixels;
  graph->hasAlpha = false;
  MoviePlayback& m = graph->movie;
  m.pixels = std::move(pixels);
  m.frameTimeUs = std::max<int64_t>(1, stream->frameTimeUs());
  m.durationUs = stream->frameCount() * m.frameTimeUs;
  if (stream->hasSound())
    m.sound = KitPcmStream::open(stream->soundRate(), kSoundQueueSeconds * stream->soundRate());
  m.stream = std::move(stream);
  m.lastClockUs = kitGetUs();
  showFrameDue(m);
  const int32_t handle = kitNewHandle(KitHandleType::Graph, std::move(graph));
  if (handle > 0) movieGraphs().push_back(handle);
  return handle;
}

void kitUpdateMovies() {
  const int64_t now = kitGetUs();
  std::vector<int32_t>& graphs = movieGraphs();
  std::erase_if(graphs, [now](int32_t graph) {
    MoviePlayback* m = movieOf(graph);
    if (!m) return true;
    updateMovie(*m, now);
    return false;
  });
}

int kitPlayMovie(int32_t graph, int, int) {
  MoviePlayback* m = movieOf(graph);
  if (!m) return -1;
  if (!m->playing && m->positionUs < m->durationUs) {
    m->playing = true;
    m->lastClockUs = kitGetUs();
    feedSound(*m);
  }
  return 0;
}

int kitPauseMovie(int32_t graph, int) {
  MoviePlayback* m = movieOf(graph);
  if (!m) return -1;
  m->playing = false;
  feedSound(*m);
  return 0;
}

int kitSeekMovie(int32_t graph, int32_t milliseconds) {
  MoviePlayback* m = movieOf(graph);
  if (!m) return -1;
  m->positionUs = std::clamp<int64_t>(int64_t{milliseconds} * 1000, 0, m->durationUs);
  m->lastClockUs = kitGetUs();
  if (m->sound) {
    // The stream lets go of the sound it hands out; sound at the new
    // position that was taken already is read from the file again, or the
    // movie would be silent until it caught up with what was taken.
    const int64_t sample = soundSampleAt(*m, m->positionUs);
    if (sample < m->soundNext) m->stream->rewind();
    m->soundNext = sample;
    m->sound->restart(sample);
  }
  showFrameDue(*m);
  feedSound(*m);
  return 0;
}

int kitSetMovieVolume(int32_t volume, int32_t graph) {
  MoviePlayback* m = movieOf(graph);
  if (!m) return -1;
  m->gain = static_cast<float>(std::clamp(volume, 0, 10000)) / 10000.0f;
  if (m->sound) m->sound->setGain(m->gain);
  return 0;
}

int kitSetMovieSpeed(int32_t graph, double speed) {
  MoviePlayback* m = movieOf(graph);
  if (!m || !(speed >= 0) || !std::isfinite(speed)) return -1;
  // The position runs at the old speed up to now, at the new one after.
  updateMovie(*m, kitGetUs());
  m->speed = speed;
  if (m->sound) m->sound->setSpeed(speed);
  feedSound(*m);
  return 0;
}

int32_t kitTellMovie(int32_t graph) {
  MoviePlayback* m = movieOf(graph);
  return m ? static_cast<int32_t>(std::min<int64_t>(m->positionUs / 1000, INT32_MAX)) : 0;
}

int kitGetMovieState(int32_t graph) {
  MoviePlayback* m = movieOf(graph);
  if (!m) return -1;
  return m->playing ? 1 : 0;
}

int32_t kitGetMovieFrameCount(int32_t graph) {
  MoviePlayback* m = movieOf(graph);
  return m ? static_cast<int32_t>(std::min<int64_t>(m->stream->frameCount(), INT32_MAX)) : -1;
}

int32_t kitGetMovieFrameTime(int32_t graph) {
  MoviePlayback* m = movieOf(graph);
  return m ? static_cast<int32_t>(std::min<int64_t>(m->frameTimeUs, INT32_MAX)) : -1;
}
