/*
 * Checks how WAV bytes become engine sounds, from raw decoding up to loaded clips. Most cases
 * build their bytes in memory and hand them to the SDL-backed decoder, to the engine's own PCM
 * reader, or to both so that the results can be compared. Later cases write the bytes to a
 * temporary folder to test reading files, measuring length from the header, playback, and clips
 * loaded as JSON resources. A failed decode gives a null sound, and a failed measurement a
 * negative length, with the reason in an error string. A clip with a bad file still loads, but
 * empty, and the reason goes to the log.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/audio_types.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "wav_bytes.h"

namespace engine::audio {
namespace {

using testing::Pcm16;
using testing::TempFolder;
using testing::ToneWav;
using testing::WavBytes;

// The bytes go in as they lie in memory, so this gives a valid WAV payload only on a little-endian
// machine, the order WAV files use. The count is frames times channels: 4410 stereo frames give
// 8820 values, or 35280 bytes.
std::string Float32(std::size_t frames, int channels, float value) {
    std::string data;
    char bytes[sizeof(float)];
    std::memcpy(bytes, &value, sizeof(float));
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i)
        data.append(bytes, sizeof(float));
    return data;
}

std::shared_ptr<const SoundData> Decode(const std::string& bytes, std::string& error) {
    return DecodeWav(bytes.data(), bytes.size(), error);
}

TEST(SoundFileTest, CommonWavLayoutsBecomeTheEngineFormatAtTheirLength) {
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;
        std::int16_t level;  // every channel of every frame, after conversion
    };
    // The levels follow from scaling to signed 16 bits. 8-bit WAV samples are unsigned around 128,
    // so 192 becomes (192 - 128) * 256 = 16384, and float 0.5 becomes 0.5 * 32768 = 16384. The
    // lengths are frames over rate, such as 2205 / 11025 = 0.2 s.
    const Case cases[] = {
        {"stereo 16-bit at the mix rate", WavBytes(48000, 2, 16, Pcm16(4800, 2, 8000)), 0.1, 8000},
        {"mono 16-bit at 24 kHz", WavBytes(24000, 1, 16, Pcm16(2400, 1, -12000)), 0.1, -12000},
        {"mono 8-bit at 11.025 kHz", WavBytes(11025, 1, 8, std::string(2205, char(192))), 0.2,
         16384},
        {"stereo float at 44.1 kHz", WavBytes(44100, 2, 32, Float32(4410, 2, 0.5f), 3), 0.1, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto sound = Decode(c.bytes, error);
        ASSERT_NE(sound, nullptr) << error;
        EXPECT_NEAR(sound->Seconds(), c.seconds, 0.002);
        EXPECT_EQ(sound->samples.size() % kChannels, 0u);
        // Away from the ends, where resampling filters ramp in and out, the level holds.
        const std::size_t middle = sound->FrameCount() / 2;
        EXPECT_NEAR(sound->samples[middle * 2], c.level, std::abs(c.level) * 0.02);
        EXPECT_EQ(sound->samples[middle * 2], sound->samples[middle * 2 + 1]) << "mono to both";
    }
}

// Writes the low three bytes of each value, lowest first. A negative value keeps its two's
// complement bits: -3000000 becomes the bytes 40 39 D2 in hex, and the top bit of the last one
// still marks it as negative.
std::string Pcm24(std::size_t frames, int channels, std::int32_t value) {
    std::string data;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        for (int b = 0; b < 3; ++b) data.push_back(static_cast<char>((value >> (8 * b)) & 0xff));
    }
    return data;
}

// The reader the web build decodes with, beside SDL's on the same bytes.
TEST(SoundFileTest, TheOwnReaderGivesWhatSdlGivesForEveryLayoutItReads) {
    struct Case {
        const char* name;
        std::string bytes;
        int tolerance;  // per sample; resampling filters differ, so only the level is compared
        bool resampled;
    };
    std::string ramp;
    for (int i = 0; i < 4800; ++i) {
        // The modulo keeps the values in -25000 to 24999, so they fit in 16 bits. Neighbouring
        // samples differ, so with no tolerance a swapped channel or a shift by one sample shows
        // up, which a constant level would hide.
        const auto v = static_cast<std::int16_t>((i * 37) % 50000 - 25000);
        ramp.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The same 9600 ramp bytes are 4800 frames as mono and 2400 as stereo. A tolerance of 1 lets
    // the two readers round differently: -3000000 / 256 is -11718.75, which has no exact 16-bit
    // value. The resampled cases do not use their tolerance.
    const Case cases[] = {
        {"mono 16-bit at the mix rate", WavBytes(48000, 1, 16, ramp), 0, false},
        {"stereo 16-bit at the mix rate", WavBytes(48000, 2, 16, ramp), 0, false},
        {"mono 8-bit at the mix rate", WavBytes(48000, 1, 8, std::string(480, char(32))), 1, false},
        {"stereo 24-bit at the mix rate", WavBytes(48000, 2, 24, Pcm24(480, 2, -3000000)), 1,
         false},
        {"stereo float at the mix rate", WavBytes(48000, 2, 32, Float32(480, 2, -0.25f), 3), 1,
         false},
        {"mono 16-bit at 22.05 kHz", WavBytes(22050, 1, 16, Pcm16(2205, 1, 9000)), 0, true},
        {"stereo float at 44.1 kHz", WavBytes(44100, 2, 32, Float32(4410, 2, 0.5f), 3), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sdlError, ownError;
        const auto sdl = Decode(c.bytes, sdlError);
        const auto own = DecodePcmWav(c.bytes.data(), c.bytes.size(), ownError);
        ASSERT_NE(sdl, nullptr) << sdlError;
        ASSERT_NE(own, nullptr) << ownError;
        if (c.resampled) {
            EXPECT_NEAR(static_cast<double>(own->FrameCount()),
                        static_cast<double>(sdl->FrameCount()), 1.0);
            // Halving before multiplying lands on the first sample of a frame. With 4801 stereo
            // frames this gives 2400 * 2 = 4800, while 4801 * 2 / 2 would give 4801, a
            // right-channel sample.
            const std::size_t middle = own->FrameCount() / 2 * kChannels;
            EXPECT_NEAR(own->samples[middle], sdl->samples[middle], 200);
            continue;
        }
        ASSERT_EQ(own->samples.size(), sdl->samples.size());
        for (std::size_t i = 0; i < own->samples.size(); ++i)
            ASSERT_NEAR(own->samples[i], sdl->samples[i], c.tolerance) << "sample " << i;
    }
}

TEST(SoundFileTest, TheOwnReaderNamesWhatItCannotRead) {
    const std::string good = ToneWav(0.05);
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The cuts follow the layout WavBytes writes: the format body fills bytes 20 to 35 and the
    // data chunk starts at 36. Keeping 30 bytes leaves 10 of the 16 format bytes, and keeping 36
    // leaves a whole format with nothing after it. Tag 0x55 is 85, the number the message prints.
    const Case cases[] = {
        {"empty", "", "is empty"},
        {"text", "this is not a sound", "is not a WAV file (no RIFF WAVE header)"},
        {"cut inside the format", good.substr(0, 30), "has a damaged format chunk"},
        {"cut before the data", good.substr(0, 36), "has no sound data"},
        {"a compressed kind", WavBytes(48000, 1, 16, Pcm16(100, 1, 1), 0x55),
         "is of a compressed kind (format 85) this reader does not decode; save it as PCM"},
        {"six channels", WavBytes(48000, 6, 16, Pcm16(100, 6, 1)),
         "has 6 channels; only mono and stereo are read"},
        {"no rate", WavBytes(0, 1, 16, Pcm16(100, 1, 1)), "has no usable format"},
        {"12-bit", WavBytes(48000, 1, 12, Pcm16(100, 1, 1)), "has no usable format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(DecodePcmWav(c.bytes.data(), c.bytes.size(), error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(SoundFileTest, BrokenBytesAndMissingFilesSayWhyAndGiveNoSound) {
    const std::string good = ToneWav(0.05);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The other RIFF kind swaps only bytes 8 to 11, from WAVE to AVI, and keeps the size field and
    // the rest, so the form name is the only thing to reject it by.
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not a sound"},
        {"cut inside the header", good.substr(0, 30)},
        {"another RIFF kind", "RIFF" + good.substr(4, 4) + "AVI " + good.substr(12)},
        {"no channels", WavBytes(48000, 0, 16, Pcm16(100, 1, 1))},
        {"a compressed kind SDL cannot read", WavBytes(48000, 1, 16, Pcm16(100, 1, 1), 0x55)},
        {"no rate", WavBytes(0, 1, 16, Pcm16(100, 1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Decode(c.bytes, error), nullptr);
        EXPECT_FALSE(error.empty());
    }

    TempFolder folder;
    std::string error;
    EXPECT_EQ(ReadWavFile(folder.Root() / "none.wav", error), nullptr);
    EXPECT_EQ(error, "does not exist");
    EXPECT_EQ(ReadWavFile(folder.Root(), error), nullptr) << "a folder is not a sound file";
    EXPECT_NE(ReadWavFile(folder.Write("tone.wav", good), error), nullptr) << error;
}

TEST(SoundFileTest, SoundAtTheOutputRateIsCopiedSampleForSample) {
    std::string ramp;
    for (int i = 0; i < 480; ++i) {
        // Runs from -15000 to 479 * 64 - 15000 = 15656, inside the 16-bit range. Each frame has
        // its own value, so a lost, repeated or filtered frame would show.
        const auto v = static_cast<std::int16_t>(i * 64 - 15000);
        ramp.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    std::string error;
    const auto sound = Decode(WavBytes(kSampleRate, 1, 16, ramp), error);
    ASSERT_NE(sound, nullptr) << error;
    ASSERT_EQ(sound->FrameCount(), 480u);
    for (std::size_t i = 0; i < 480; ++i) {
        const auto v = static_cast<std::int16_t>(static_cast<int>(i) * 64 - 15000);
        ASSERT_EQ(sound->samples[2 * i], v) << "frame " << i << ", no filter ramps the ends";
        ASSERT_EQ(sound->samples[2 * i + 1], v);
    }
}

TEST(SoundFileTest, TheLengthIsReadFromTheHeaderAndDamagedHeadersAreNamed) {
    TempFolder folder;
    const std::string good = WavBytes(24000, 2, 16, Pcm16(6000, 2, 100));
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;  // negative: refused with the message
        const char* message;
    };
    // The cut file's header still declares 24000 data bytes, but the length must come from the
    // bytes that are there. Of 24044 bytes 12022 remain, and less the 44-byte header that is
    // 11978, or 0.12477 s at 96000 bytes a second. That is 22 bytes short of half the data, hence
    // the 44.0 / 2 term.
    const Case cases[] = {
        {"whole", good, 0.25, ""},
        {"cut off in its data", good.substr(0, good.size() / 2), 0.125 - 44.0 / 2 / 96000, ""},
        {"not a WAV", "RIFF garbage", -1, "is not a WAV file (no RIFF WAVE header)"},
        {"no data chunk", good.substr(0, 36), -1, "has no sound data"},
        {"cut in its format", good.substr(0, 24), -1, "has a damaged format chunk"},
        {"empty", "", -1, "is not a WAV file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const double seconds = ReadWavSeconds(folder.Write("clip.wav", c.bytes), error);
        if (c.seconds < 0) {
            EXPECT_LT(seconds, 0.0);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        } else {
            // The margin of 1e-4 s is 9.6 bytes at 96000 bytes a second. It covers the 2 bytes of
            // the frame split by the cut, but not the 22 bytes of the header's share.
            EXPECT_NEAR(seconds, c.seconds, 1e-4) << error;
        }
    }
    std::string error;
    EXPECT_LT(ReadWavSeconds(folder.Root() / "gone.wav", error), 0.0);
    EXPECT_EQ(error, "does not exist");
}

TEST(SoundFileTest, AClipFromAWavFilePlaysForTheLengthOfItsSound) {
    TempFolder folder;
    Engine engine;
    engine.AddSubsystem<AudioSystem>(engine);
    auto* source = engine.CreateObject("speaker").AddComponent<AudioSource>();
    // 0.25 s at 22050 Hz is 5512.5 samples, which ToneWav cuts to 5512, so the length is compared
    // with a margin. Fourteen frames of 1/60 s reach 0.233 s, before the end, and sixteen reach
    // 0.267 s, past it.
    source->clip = AudioClip::FromWavFile(folder.Write("step.wav", ToneWav(0.25, 22050)));
    ASSERT_NE(source->clip->Sound(), nullptr);
    EXPECT_NEAR(source->clip->Length(), 0.25, 1e-3);
    source->Play();
    engine.RunFrames(14);
    EXPECT_TRUE(source->IsPlaying());
    engine.RunFrames(2);
    EXPECT_FALSE(source->IsPlaying()) << "ended after 15 frames of 1/60 s";

    // The capture starts before the failing load so that it sees the error logged there. The load
    // still returns a clip, which is why its length can be read below.
    LogCapture log;
    source->clip = AudioClip::FromWavFile(folder.Root() / "gone.wav");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "gone.wav' does not exist; the clip is empty"));
    EXPECT_EQ(source->clip->Length(), 0.0);
    source->Play();
    engine.RunFrame();
    EXPECT_FALSE(source->IsPlaying()) << "an empty clip ends at once";
}

struct ClipContentTest : ::testing::Test {
    ClipContentTest() { RegisterAudioTypes(registry); }

    TypeRegistry registry;
    TempFolder folder;
};

TEST_F(ClipContentTest, ClipsReadTheirWavAsTheyLoadAndBrokenOrMissingOnesAreEmpty) {
    // The "file" path counts from the content root, not from the folder of the JSON file, and the
    // resource path given to Load leaves out the .json ending.
    folder.Write("audio/Good.json", R"({"type": "AudioClip", "file": "audio/sfx/good.wav"})");
    folder.Write("audio/sfx/good.wav", ToneWav(0.5, 44100));
    folder.Write("audio/Broken.json", R"({"type": "AudioClip", "file": "audio/sfx/bad.wav"})");
    folder.Write("audio/sfx/bad.wav", "RIFF garbage");
    folder.Write("audio/Missing.json", R"({"type": "AudioClip", "file": "audio/none.wav"})");
    folder.Write("audio/Outside.json", R"({"type": "AudioClip", "file": "../x.wav"})");
    folder.Write("audio/Silent.json", R"({"type": "AudioClip", "length": 0.75})");
    folder.Write("audio/Wrong.json", R"({"type": "AudioClip", "file": 3})");
    Resources resources(folder.Root(), registry);
    LogCapture log;

    const auto good = resources.Load<AudioClip>("audio/Good");
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->Sound(), nullptr);
    EXPECT_EQ(good->file.path, "audio/sfx/good.wav");
    EXPECT_NEAR(good->Length(), 0.5, 1e-3);
    EXPECT_TRUE(log.Entries().empty());

    struct Case {
        const char* path;
        const char* message;
    };
    // Each message starts with the JSON file and the field, so the faulty reference can be found
    // from the log alone. ../x.wav is not written by this test, yet the message must be the
    // refusal of the path and not that the file does not exist.
    for (const Case& c : {
             Case{"audio/Broken",
                  "audio/Broken.json: file: sound file \"audio/sfx/bad.wav\" is "
                  "not a WAV file SDL can read"},
             Case{"audio/Missing",
                  "audio/Missing.json: file: sound file \"audio/none.wav\" does "
                  "not exist; the clip is empty"},
             Case{"audio/Outside",
                  "audio/Outside.json: file: refused sound file path "
                  "\"../x.wav\""},
         }) {
        SCOPED_TRACE(c.path);
        const auto clip = resources.Load<AudioClip>(c.path);
        ASSERT_NE(clip, nullptr) << "the clip loads, empty";
        EXPECT_EQ(clip->Sound(), nullptr);
        EXPECT_EQ(clip->Length(), 0.0);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << log.Entries().back().text;
    }

    const auto silent = resources.Load<AudioClip>("audio/Silent");
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->Sound(), nullptr);
    EXPECT_FLOAT_EQ(silent->Length(), 0.75) << "no file: silence for its length";
    const auto wrong = resources.Load<AudioClip>("audio/Wrong");
    ASSERT_NE(wrong, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "expected the resource path of a sound file"));
}

TEST_F(ClipContentTest, MeasuredOnlyClipsHoldNoSoundButTheirLength) {
    folder.Write("audio/Good.json", R"({"type": "AudioClip", "file": "audio/sfx/good.wav"})");
    folder.Write("audio/sfx/good.wav", ToneWav(0.5, 44100));
    folder.Write("audio/Broken.json", R"({"type": "AudioClip", "file": "audio/sfx/bad.wav"})");
    folder.Write("audio/sfx/bad.wav", "RIFF garbage");
    Resources resources(folder.Root(), registry);
    // Has to come before the first Load, since a clip reads its WAV while it loads.
    resources.SetSoundsDecoded(false);
    LogCapture log;

    const auto good = resources.Load<AudioClip>("audio/Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->Sound(), nullptr) << "nothing decoded";
    EXPECT_NEAR(good->Length(), 0.5, 1e-3);
    EXPECT_TRUE(log.Entries().empty());

    const auto broken = resources.Load<AudioClip>("audio/Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->Length(), 0.0);
    // This wording is the header reader's, not SDL's as in the test above, which shows that the
    // clip went by the path that does not decode.
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "audio/Broken.json: file: sound file \"audio/sfx/bad.wav\" is not a "
                             "WAV file (no RIFF WAVE header); the clip is empty"));
}

TEST_F(ClipContentTest, EveryShippedClipLoadsWithItsSound) {
    Resources resources(PARKOUR_CONTENT_DIR, registry);
    LogCapture log;
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const char* folderPath : {"audio", "audio/sfx", "audio/music"}) {
        for (auto& clip : resources.LoadAll<AudioClip>(folderPath)) clips.push_back(clip);
    }
    EXPECT_GE(clips.size(), 8u) << "button click, six effects and the music";
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->AssetPath());
        ASSERT_NE(clip->Sound(), nullptr);
        EXPECT_GT(clip->Length(), 0.03);
        // The header alone gives the same length, so a run without output times it alike.
        std::string error;
        EXPECT_NEAR(ReadWavSeconds(resources.Root() / clip->file.path, error), clip->Length(), 1e-6)
            << error;
        // The web build's reader gives the very same samples.
        std::ifstream in(resources.Root() / clip->file.path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const auto own = DecodePcmWav(bytes.data(), bytes.size(), error);
        ASSERT_NE(own, nullptr) << error;
        // The match is exact, so a shipped file that needs resampling would likely fail here, as
        // the two readers' filters differ.
        EXPECT_EQ(own->samples, clip->Sound()->samples);
    }
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}

}  // namespace
}  // namespace engine::audio
