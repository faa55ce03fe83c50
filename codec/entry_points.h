/* The codec library's entry points, written once: ZYD_ENTRY_POINTS(X) calls X(name) for
 * each function of bridge_codec_zyd.h, in that header's order. The bridge
 * (playback/codec_bridge) makes its table of bound functions and its type checks from
 * it, and the build writes the library's export map (its only dynamic symbols) from it;
 * the configure fails when the list and the header's declarations differ. */
#ifndef ZYD_ENTRY_POINTS_H
#define ZYD_ENTRY_POINTS_H

#define ZYD_ENTRY_POINTS(X)                                                             \
    X(CreateSequence)                                                                   \
    X(DestroySequence)                                                                  \
    X(Stop)                                                                             \
    X(Play)                                                                             \
    X(UpdateModel)                                                                      \
    X(GetTextureSize)                                                                   \
    X(GetTextureEncoding)                                                               \
    X(GetSequenceMaxVertices)                                                           \
    X(GetSequenceMaxTriangles)                                                          \
    X(GetSequenceFramerate)                                                             \
    X(GetSequenceNbFrames)                                                              \
    X(GotoFrame)                                                                        \
    X(SetSpeed)                                                                         \
    X(GetChunkBufferSize)                                                               \
    X(GetMeshBufferSize)                                                                \
    X(SetChunkBufferMaxSize)                                                            \
    X(SetMeshBufferMaxSize)                                                             \
    X(SetHTTPDownloadSize)                                                              \
    X(SetHTTPKeepInCache)                                                               \
    X(GetSequenceCurrentFrame)                                                          \
    X(GetHTTPDownloadSize)                                                              \
    X(GetHTTPKeepInCache)                                                              \
    X(SetClockTime)

#endif /* ZYD_ENTRY_POINTS_H */
