// The mask program: a clip shape drawn into its cell of one channel of the
// mask texture. The texture is cleared to white and each shape multiplies its
// channel by one minus its coverage (blend Zero OneMinusSrcColor), so a channel
// holds what no shape covers; the clipped drawables keep one minus it.
// _MaskMatrix places the shape in the cell (clip space); _MaskRect is the cell
// (x0, y0, x1, y1 in clip space), outside which nothing is written.

#ifdef VERTEX
M2D_ATTRIBUTE highp vec4 _glesVertex;
M2D_ATTRIBUTE highp vec4 _glesMultiTexCoord0;
uniform highp mat4 _MaskMatrix;
M2D_VARYING highp vec2 uv;
M2D_VARYING highp vec2 cellPosition;
void main()
{
    gl_Position = _MaskMatrix * vec4(_glesVertex.xy, 0.0, 1.0);
    cellPosition = gl_Position.xy;
    uv = _glesMultiTexCoord0.xy;
}
#endif

#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _ChannelColor;
uniform highp vec4 _MaskRect;
M2D_VARYING highp vec2 uv;
M2D_VARYING highp vec2 cellPosition;
void main()
{
    highp vec2 inside = step(_MaskRect.xy, cellPosition) * step(cellPosition, _MaskRect.zw);
    M2D_OUTPUT = _ChannelColor * (M2D_TEXTURE(_MainTex, uv).a * inside.x * inside.y);
}
#endif
