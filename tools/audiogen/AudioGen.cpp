// audiogen: writes the game's sound clips as 16-bit mono WAV files, synthesised from a few
// notes so the repository carries no recorded audio. The output is the same on every run.
//   audiogen OUT_DIR
// writes bg.wav (a gentle tune that loops seamlessly), click.wav, xuanz.wav (select), wanc.wav
// (a rope comes off), wancall (level won) and hongbao.wav (red envelope).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<double>;

double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

int Samples(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

enum class Wave { Sine, Triangle, Bell, Soft };

double Osc(Wave wave, double phase) {
  const double s = std::sin(kTau * phase);
  switch (wave) {
    case Wave::Sine:
      return s;
    case Wave::Triangle: {
      const double f = phase - std::floor(phase);
      return 4.0 * std::abs(f - 0.5) - 1.0;
    }
    case Wave::Bell:  // a few inharmonic partials, like a small chime
      return 0.6 * s + 0.25 * std::sin(kTau * phase * 2.76) + 0.15 * std::sin(kTau * phase * 5.4);
    case Wave::Soft:
      return 0.8 * s + 0.2 * std::sin(kTau * phase * 2.0);
  }
  return s;
}

struct Note {
  double start;   // seconds
  double length;  // seconds until release
  double hz;
  double gain;
  Wave wave = Wave::Sine;
  double attack = 0.005;
  double release = 0.2;
  double glideTo = 0.0;  // end frequency of a sweep, 0 for none
};

// Adds a note; with wrap set, samples past the end fold back to the start so a loop has no
// seam where the last notes ring out.
void Add(Buffer& out, const Note& n, bool wrap) {
  const int first = Samples(n.start);
  const int count = Samples(n.length + n.release);
  const int size = static_cast<int>(out.size());
  double phase = 0.0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = 1.0;
    if (t < n.attack) {
      env = t / n.attack;
    } else if (t > n.length) {
      env = std::exp(-5.0 * (t - n.length) / n.release);
    }
    // Plucked notes fade while held too.
    env *= std::exp(-1.2 * t);
    const double hz =
        n.glideTo > 0.0 ? n.hz + (n.glideTo - n.hz) * std::min(1.0, t / n.length) : n.hz;
    phase += hz / kRate;
    int at = first + i;
    if (at >= size) {
      if (!wrap) break;
      at %= size;
    }
    out[at] += n.gain * env * Osc(n.wave, phase);
  }
}

// Soft clipping keeps overlapping notes from cracking; a short fade avoids clicks.
void Finish(Buffer& b, bool fadeEdges) {
  for (double& s : b)
    s = std::tanh(s);
  if (!fadeEdges) return;
  const int fade = std::min<int>(Samples(0.004), static_cast<int>(b.size()) / 2);
  for (int i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / fade;
    b[i] *= g;
    b[b.size() - 1 - i] *= g;
  }
}

Buffer Bg() {
  // 16 beats at 75 beats a minute: 12.8 s. C - Am - F - G, a pentatonic melody above.
  constexpr double beat = 60.0 / 75.0;
  Buffer b(Samples(16 * beat), 0.0);
  const int chords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
  for (int bar = 0; bar < 4; ++bar) {
    const double at = bar * 4 * beat;
    Add(b, {at, 3.6 * beat, NoteHz(chords[bar][0] - 12), 0.16, Wave::Soft, 0.02, 0.6}, true);
    for (int k = 0; k < 3; ++k) {
      Add(b, {at, 3.8 * beat, NoteHz(chords[bar][k] + 12), 0.05, Wave::Sine, 0.4, 0.8}, true);
    }
    // Gentle broken chord on every beat.
    for (int q = 0; q < 4; ++q) {
      Add(b,
          {at + q * beat, 0.4 * beat, NoteHz(chords[bar][q % 3] + 12), 0.07, Wave::Triangle, 0.005,
           0.3},
          true);
    }
  }
  // Melody in eighths (0 is a rest), over the four bars.
  const int melody[32] = {76, 0, 79, 76, 74, 0, 72, 0,  76, 0, 72, 69, 72, 0, 0, 0,
                          69, 0, 72, 74, 76, 0, 74, 72, 74, 0, 79, 76, 74, 0, 0, 0};
  for (int i = 0; i < 32; ++i) {
    if (melody[i] == 0) continue;
    Add(b, {i * beat / 2, beat * 0.45, NoteHz(melody[i]), 0.12, Wave::Bell, 0.004, 0.5}, true);
  }
  for (double& s : b)
    s *= 1.3;
  Finish(b, false);
  return b;
}

Buffer Click() {
  Buffer b(Samples(0.05), 0.0);
  Add(b, {0.0, 0.01, 1800.0, 0.5, Wave::Sine, 0.001, 0.03}, false);
  Add(b, {0.0, 0.005, 3600.0, 0.15, Wave::Sine, 0.001, 0.02}, false);
  Finish(b, true);
  return b;
}

Buffer Xuanz() {
  Buffer b(Samples(0.16), 0.0);
  Add(b, {0.0, 0.08, 620.0, 0.45, Wave::Triangle, 0.003, 0.07, 1240.0}, false);
  Finish(b, true);
  return b;
}

Buffer Wanc() {
  Buffer b(Samples(0.6), 0.0);
  Add(b, {0.0, 0.08, NoteHz(88), 0.4, Wave::Bell, 0.002, 0.3}, false);
  Add(b, {0.09, 0.12, NoteHz(93), 0.4, Wave::Bell, 0.002, 0.35}, false);
  Finish(b, true);
  return b;
}

Buffer Wancall() {
  Buffer b(Samples(1.8), 0.0);
  const int arp[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    Add(b, {i * 0.11, 0.1, NoteHz(arp[i]), 0.3, Wave::Bell, 0.003, 0.3}, false);
  }
  for (int m : {72, 76, 79, 84}) {
    Add(b, {0.46, 0.5, NoteHz(m), 0.16, Wave::Soft, 0.01, 0.6}, false);
  }
  Add(b, {0.46, 0.5, NoteHz(48), 0.2, Wave::Soft, 0.01, 0.6}, false);
  Finish(b, true);
  return b;
}

Buffer Hongbao() {
  Buffer b(Samples(0.9), 0.0);
  const int sparkle[6] = {84, 88, 91, 96, 91, 96};
  for (int i = 0; i < 6; ++i) {
    Add(b, {i * 0.06, 0.05, NoteHz(sparkle[i]), 0.25, Wave::Bell, 0.002, 0.25}, false);
  }
  Add(b, {0.0, 0.3, NoteHz(79), 0.15, Wave::Triangle, 0.005, 0.3}, false);
  Finish(b, true);
  return b;
}

void Put16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string Wav(const Buffer& b) {
  const auto dataBytes = static_cast<std::uint32_t>(b.size() * 2);
  std::string s = "RIFF";
  Put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);  // PCM
  Put16(s, 1);  // mono
  Put32(s, kRate);
  Put32(s, kRate * 2);
  Put16(s, 2);
  Put16(s, 16);
  s += "data";
  Put32(s, dataBytes);
  for (double v : b) {
    const double c = std::clamp(v, -1.0, 1.0);
    Put16(s, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0))));
  }
  return s;
}

// Written beside and renamed, so a reader never sees half a file.
bool Write(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audiogen OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "audiogen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  const struct {
    const char* id;
    std::function<Buffer()> make;
  } clips[] = {{"bg", Bg},     {"click", Click},     {"xuanz", Xuanz},
               {"wanc", Wanc}, {"wancall", Wancall}, {"hongbao", Hongbao}};
  for (const auto& clip : clips) {
    const auto path = out / (std::string(clip.id) + ".wav");
    if (!Write(path, Wav(clip.make()))) {
      std::fprintf(stderr, "audiogen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
