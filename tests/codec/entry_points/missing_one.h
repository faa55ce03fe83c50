/* A list of the codec's entry points that lacks GotoFrame: the check must refuse it. */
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
    X(SetSpeed)                                                                         \
    X(GetChunkBufferSize)                                                               \
    X(GetMeshBufferSize)                                                                \
    X(SetChunkBufferMaxSize)                                                            \
    X(SetMeshBufferMaxSize)                                                             \
    X(SetHTTPDownloadSize)                                                              \
    X(SetHTTPKeepInCache)                                                               \
    X(GetSequenceCurrentFrame)                                                          \
    X(GetHTTPDownloadSize)                                                              \
    X(GetHTTPKeepInCache)
