// The least work a film of the demo's spin could do, on SDL's offscreen
// driver: FRAMES frames of the spin at 870x500 drawn one after the other
// and encoded, as they come, straight through FFmpeg's libraries with the
// settings ostrel-demo --record FILM uses (H.264: libx264, preset fast, CRF
// 18, 8 threads, 4:2:0; FFV1: version 3 in 16 slices, BGR0), written with
// the library's own file I/O:
//
//   film_cost h264 FRAMES FILE.mp4
//   film_cost ffv1 FRAMES FILE.mkv
//
// Prints "key value" lines: frames, seconds, frames_per_second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchSupport.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "pictures/OstrelTiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The 4:2:0 format halves the chroma planes both ways, so width and height stay even: 870 x 500
// gives 435 x 250. kRate is in frames per second.
constexpr int kWidth = 870, kHeight = 500, kRate = 100;

// Returns 1 when the codec, container or output file can't be set up, otherwise 0. The clock
// starts only after the set-up and the form's creation, so the figures cover drawing, encoding and
// writing.
int Film(bool h264, int count, const char* path) {
  const AVCodec* codec = avcodec_find_encoder_by_name(h264 ? "libx264" : "ffv1");
  AVFormatContext* container = nullptr;
  if (!codec || avformat_alloc_output_context2(&container, nullptr, h264 ? "mp4" : "matroska", path) < 0) return 1;
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  AVStream* stream = avformat_new_stream(container, nullptr);
  encoder->width = kWidth;
  encoder->height = kHeight;
  encoder->time_base = {1, kRate};
  encoder->framerate = {kRate, 1};
  encoder->pix_fmt = h264 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR0;
  // Such containers keep the codec's parameters in their own header, and the encoder has to know
  // this before it is opened.
  if (container->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (h264) {
    av_dict_set(&options, "preset", "fast", 0);
    av_dict_set(&options, "crf", "18", 0);
    encoder->thread_count = 8;
  } else {
    av_dict_set(&options, "level", "3", 0);
    av_dict_set(&options, "slices", "16", 0);
    av_dict_set(&options, "slicecrc", "1", 0);
    av_dict_set(&options, "coder", "rice", 0);
    av_dict_set(&options, "context", "0", 0);
    encoder->gop_size = 1;
    encoder->thread_count = 16;
    encoder->thread_type = FF_THREAD_SLICE;
  }
  if (avcodec_open2(encoder, codec, &options) < 0) return 1;
  av_dict_free(&options);
  // Copied only after the encoder is open, since opening it fills in the extradata the container
  // header needs.
  avcodec_parameters_from_context(stream->codecpar, encoder);
  stream->time_base = encoder->time_base;
  if (avio_open(&container->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(container, nullptr) < 0) return 1;
  AVFrame* frame = av_frame_alloc();
  frame->format = encoder->pix_fmt;
  frame->width = kWidth;
  frame->height = kHeight;
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_RGB24, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  // Takes whatever packets are ready. The encoder may hold frames back, so one frame sent can
  // yield no packet or several; the loop ends when it wants more input or is fully flushed.
  const auto drain = [&] {
    while (avcodec_receive_packet(encoder, packet) == 0) {
      // Writing the header may have changed the stream's time base: with 1/1000 there, a pts of 5
      // in 1/100 becomes 50.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(container, packet);
    }
  };

  auto* form = NewForm<TBenchForm1>(nullptr, kWidth, kHeight);
  const auto start = std::chrono::steady_clock::now();
  for (int k = 1; k <= count; ++k) {
    // The first picture shows the start position, so count frames take count - 1 steps.
    if (k > 1) StepTimers(10);
    const TOstrelImage image = CapturePicture(*form, kWidth, kHeight, 1);
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
    // fresh one in that case, so pixels waiting to be encoded aren't overwritten.
    av_frame_make_writable(frame);
    if (h264) {
      const std::uint8_t* planes[1] = {image.Pixels.data()};
      const int strides[1] = {kWidth * 3};
      sws_scale(scale, planes, strides, 0, kHeight, frame->data, frame->linesize);
    } else {
      for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* in = image.Pixel(0, y);
        // Rows may be padded for alignment, so each one starts at a multiple of linesize, which
        // can exceed 870 * 4 = 3480 bytes.
        std::uint8_t* out = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < kWidth; ++x, in += 3, out += 4) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = 0;
        }
      }
    }
    frame->pts = k - 1;
    avcodec_send_frame(encoder, frame);
    drain();
  }
  // A null frame starts the flush: the delayed packets come out in the drain below and must be
  // written before the trailer.
  avcodec_send_frame(encoder, nullptr);
  drain();
  av_write_trailer(container);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %d\nseconds %.3f\nframes_per_second %.1f\n", count, seconds, count / seconds);
  delete form;
  sws_freeContext(scale);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&encoder);
  avio_closep(&container->pb);
  avformat_free_context(container);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The last 0 keeps a driver already chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != 4 || (mode != "h264" && mode != "ffv1")) {
    std::fputs("usage: film_cost h264|ffv1 FRAMES FILE\n", stderr);
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);
  Application->Initialize();
  // atoi gives 0 for text that is no number, which max raises to one frame.
  const int status = Film(mode == "h264", std::max(1, std::atoi(argv[2])), argv[3]);
  Application->Finalize();
  return status;
}
