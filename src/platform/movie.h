#pragma once
// Movies played in graphs: an Ogg Theora file loaded by kitLoadGraph (known
// by its content, not its name) gives a graph that always holds the frame
// due at the movie's position; graphs derived from it follow the frames.
// Other formats do not load. Every movie operation on a graph without a
// movie (0, -1, stills, cells and released handles) answers "not a movie"
// and changes nothing.
//
// Positions are milliseconds and frame times microseconds; speed 1.0 is
// normal; volume runs 0..10000 as a linear gain of volume / 10000; state 1
// while playing. The position follows the kit's clock, read once per frame
// by kitUpdateMovies on the main thread; a movie that reaches its end or
// breaks off stops (state 0) and keeps its last good frame.

#include <cstddef>
#include <cstdint>
#include <vector>

// 0 when the graph's movie starts (or goes on) playing, -1 when the graph
// carries no movie; the result is how callers tell a movie from a still.
// A movie at its end stays stopped until it is sought back.
int kitPlayMovie(int32_t graph, int loopType = 1, int playType = 0);
int kitPauseMovie(int32_t graph, int drawFrame = 0);
// Moves to the frame due at `milliseconds` (clamped to the movie) and shows it.
int kitSeekMovie(int32_t graph, int32_t milliseconds);
// 0..10000; values outside are clamped.
int kitSetMovieVolume(int32_t volume, int32_t graph);
// 1.0 normal, 0 holds the picture; the sound follows. -1 for a negative speed.
int kitSetMovieSpeed(int32_t graph, double speed);
// The position in milliseconds; 0 for a graph without a movie.
int32_t kitTellMovie(int32_t graph);
// 1 playing, 0 paused or stopped; -1 without a movie.
int kitGetMovieState(int32_t graph);
// Frames of the whole movie; -1 without a movie.
int32_t kitGetMovieFrameCount(int32_t graph);
// Microseconds per frame; -1 without a movie.
int32_t kitGetMovieFrameTime(int32_t graph);

// Advances every playing movie to the kit's clock, shows the frames due and
// feeds their sound. Once per frame, main thread.
void kitUpdateMovies();

// A graph playing the movie in `bytes`, or -1 when they are no Ogg Theora
// movie (kitLoadGraph and kitCreateGraphFromMemory call this for Ogg data).
int32_t kitLoadMovieGraph(std::vector<uint8_t> bytes);
// Whether the bytes are Ogg data, which only a movie can make a graph of.
bool kitIsOggData(const void* bytes, size_t size);
