// FFmpeg, opened on first use rather than at start (see lazylibrary.h).
//
// The distribution's FFmpeg libraries bring some seventy libraries of their own (video
// encoders and decoders, image and font libraries, network protocols); loading and
// relocating them all was most of what a start cost before the window could show.
// PreloadCodecs opens them ahead, off the interface thread, once the window is up, so the
// first stream does not wait for them.
//
// A function the engine starts to use is added to the list at the end; until it is, the
// link fails with its name.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libavutil/tx.h>
#include <libswresample/swresample.h>
}

#include "playback/engine/engine.h"
#include "playback/engine/lazylibrary.h"

namespace {

// Builds a soname by joining string literals. AV_STRINGIFY expands the version macro before
// quoting it, so the text holds the major number and not the macro's name. For avcodec at major
// version N the result is "libavcodec.so.N", the same name the dynamic linker would have looked
// for had the library been linked normally.
#define ZOVALIS_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

// The libraries by the major version the program was built against, as the linker
// would have recorded them.
zengine::LazyLibraries& Ffmpeg() {
  // A function-local static, so it is built on the first call, from whichever thread makes it,
  // with initialization guarded by the language. Building it only stores the names; the libraries
  // open in Open. Resolve searches the handles in this order, and the first library whose scope,
  // including the libraries it depends on, knows the name supplies the function. If any of the
  // four cannot be opened, the program ends.
  static zengine::LazyLibraries libraries("FFmpeg", {
      ZOVALIS_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
      ZOVALIS_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
      ZOVALIS_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
      ZOVALIS_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
  });
  // Every forwarding function below and PreloadCodecs reach this one object, so the group is
  // opened once whichever of them runs first.
  return libraries;
}

}  // namespace

namespace zengine {

// Opening here means the first decode does not wait on loading. If a forwarding function has
// already opened the group, this does nothing; if both race, one opens and the other waits for it
// to finish.
void PreloadCodecs() { Ffmpeg().Open(); }

}  // namespace zengine

// Binds the lazy-call macro to this group. Each line below then defines an extern "C" function
// with FFmpeg's own name. The real address is looked up by that name on the function's first call
// and kept in a static local, so later calls cost one indirect call. A name missing from the
// libraries ends the program on that first call, not at start.
#define ZOVALIS_FFMPEG_CALL(ret, name, params, args) ZOVALIS_LAZY_CALL(Ffmpeg(), ret, name, params, args)

// Each line copies the parameter list of FFmpeg's header declaration, then the same names in the
// same order as arguments. decltype(&name) takes the header's type, so a signature that disagrees
// fails to compile. For example, the first call of av_audio_fifo_alloc resolves
// "av_audio_fifo_alloc" and passes sample_fmt, channels and nb_samples on unchanged.
ZOVALIS_FFMPEG_CALL(AVAudioFifo *, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
ZOVALIS_FFMPEG_CALL(void, av_audio_fifo_free, (AVAudioFifo *af), (af))
ZOVALIS_FFMPEG_CALL(int, av_audio_fifo_read, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
ZOVALIS_FFMPEG_CALL(int, av_audio_fifo_size, (AVAudioFifo *af), (af))
ZOVALIS_FFMPEG_CALL(int, av_audio_fifo_write, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
ZOVALIS_FFMPEG_CALL(int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src))
ZOVALIS_FFMPEG_CALL(void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
ZOVALIS_FFMPEG_CALL(void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout))
ZOVALIS_FFMPEG_CALL(int, av_dict_copy, (AVDictionary **dst, const AVDictionary *src, int flags), (dst, src, flags))
ZOVALIS_FFMPEG_CALL(void, av_dict_free, (AVDictionary **m), (m))
ZOVALIS_FFMPEG_CALL(AVDictionaryEntry *, av_dict_get, (const AVDictionary *m, const char *key, const AVDictionaryEntry *prev, int flags), (m, key, prev, flags))
ZOVALIS_FFMPEG_CALL(int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags))
ZOVALIS_FFMPEG_CALL(int, av_dict_set_int, (AVDictionary **pm, const char *key, int64_t value, int flags), (pm, key, value, flags))
ZOVALIS_FFMPEG_CALL(int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
ZOVALIS_FFMPEG_CALL(const AVInputFormat *, av_find_input_format, (const char *short_name), (short_name))
ZOVALIS_FFMPEG_CALL(AVFrame *, av_frame_alloc, (void), ())
ZOVALIS_FFMPEG_CALL(void, av_frame_free, (AVFrame **frame), (frame))
ZOVALIS_FFMPEG_CALL(int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
ZOVALIS_FFMPEG_CALL(void, av_frame_unref, (AVFrame *frame), (frame))
ZOVALIS_FFMPEG_CALL(void, av_free, (void *ptr), (ptr))
ZOVALIS_FFMPEG_CALL(void, av_freep, (void *ptr), (ptr))
ZOVALIS_FFMPEG_CALL(const AVOutputFormat *, av_guess_format, (const char *short_name, const char *filename, const char *mime_type), (short_name, filename, mime_type))
ZOVALIS_FFMPEG_CALL(int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
ZOVALIS_FFMPEG_CALL(void, av_log_set_level, (int level), (level))
ZOVALIS_FFMPEG_CALL(void *, av_malloc, (size_t size), (size))
ZOVALIS_FFMPEG_CALL(AVPacket *, av_packet_alloc, (void), ())
ZOVALIS_FFMPEG_CALL(void, av_packet_free, (AVPacket **pkt), (pkt))
ZOVALIS_FFMPEG_CALL(uint8_t*, av_packet_get_side_data, (const AVPacket *pkt, enum AVPacketSideDataType type, size_t *size), (pkt, type, size))
ZOVALIS_FFMPEG_CALL(void, av_packet_move_ref, (AVPacket *dst, AVPacket *src), (dst, src))
ZOVALIS_FFMPEG_CALL(void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
ZOVALIS_FFMPEG_CALL(int, av_packet_unpack_dictionary, (const uint8_t *data, size_t size, AVDictionary **dict), (data, size, dict))
ZOVALIS_FFMPEG_CALL(void, av_packet_unref, (AVPacket *pkt), (pkt))
ZOVALIS_FFMPEG_CALL(int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
ZOVALIS_FFMPEG_CALL(int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))
ZOVALIS_FFMPEG_CALL(int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
ZOVALIS_FFMPEG_CALL(int, av_samples_alloc_array_and_samples, (uint8_t ***audio_data, int *linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align), (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align))
ZOVALIS_FFMPEG_CALL(int, av_samples_set_silence, (uint8_t **audio_data, int offset, int nb_samples, int nb_channels, enum AVSampleFormat sample_fmt), (audio_data, offset, nb_samples, nb_channels, sample_fmt))
ZOVALIS_FFMPEG_CALL(int, av_seek_frame, (AVFormatContext *s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags))
ZOVALIS_FFMPEG_CALL(int, av_tx_init, (AVTXContext **ctx, av_tx_fn *tx, enum AVTXType type, int inv, int len, const void *scale, uint64_t flags), (ctx, tx, type, inv, len, scale, flags))
ZOVALIS_FFMPEG_CALL(void, av_tx_uninit, (AVTXContext **ctx), (ctx))
ZOVALIS_FFMPEG_CALL(int, av_write_trailer, (AVFormatContext *s), (s))
ZOVALIS_FFMPEG_CALL(AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
ZOVALIS_FFMPEG_CALL(const AVCodec *, avcodec_find_decoder_by_name, (const char *name), (name))
ZOVALIS_FFMPEG_CALL(const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
ZOVALIS_FFMPEG_CALL(const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name))
ZOVALIS_FFMPEG_CALL(void, avcodec_flush_buffers, (AVCodecContext *avctx), (avctx))
ZOVALIS_FFMPEG_CALL(void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
ZOVALIS_FFMPEG_CALL(int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options))
ZOVALIS_FFMPEG_CALL(int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
ZOVALIS_FFMPEG_CALL(int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
ZOVALIS_FFMPEG_CALL(int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
ZOVALIS_FFMPEG_CALL(int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
ZOVALIS_FFMPEG_CALL(int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
ZOVALIS_FFMPEG_CALL(int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
ZOVALIS_FFMPEG_CALL(AVFormatContext *, avformat_alloc_context, (void), ())
ZOVALIS_FFMPEG_CALL(int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
ZOVALIS_FFMPEG_CALL(void, avformat_close_input, (AVFormatContext **s), (s))
ZOVALIS_FFMPEG_CALL(int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options))
ZOVALIS_FFMPEG_CALL(void, avformat_free_context, (AVFormatContext *s), (s))
ZOVALIS_FFMPEG_CALL(AVStream *, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
ZOVALIS_FFMPEG_CALL(int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options))
ZOVALIS_FFMPEG_CALL(int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options))
ZOVALIS_FFMPEG_CALL(AVIOContext *, avio_alloc_context, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
ZOVALIS_FFMPEG_CALL(int, avio_closep, (AVIOContext **s), (s))
ZOVALIS_FFMPEG_CALL(void, avio_context_free, (AVIOContext **s), (s))
ZOVALIS_FFMPEG_CALL(int, avio_open, (AVIOContext **s, const char *url, int flags), (s, url, flags))
ZOVALIS_FFMPEG_CALL(int, avio_read, (AVIOContext *s, unsigned char *buf, int size), (s, buf, size))
ZOVALIS_FFMPEG_CALL(int, avio_read_partial, (AVIOContext *s, unsigned char *buf, int size), (s, buf, size))
ZOVALIS_FFMPEG_CALL(int64_t, avio_seek, (AVIOContext *s, int64_t offset, int whence), (s, offset, whence))
ZOVALIS_FFMPEG_CALL(int64_t, avio_size, (AVIOContext *s), (s))
ZOVALIS_FFMPEG_CALL(int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat  in_sample_fmt, int  in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
ZOVALIS_FFMPEG_CALL(int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in, int in_count), (s, out, out_count, in, in_count))
ZOVALIS_FFMPEG_CALL(void, swr_free, (struct SwrContext **s), (s))
ZOVALIS_FFMPEG_CALL(int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples))
ZOVALIS_FFMPEG_CALL(int, swr_init, (struct SwrContext *s), (s))
