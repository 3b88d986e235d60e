// The viewer of orbiform-export's .html page: the solids of the page's data
// elements drawn with WebGL2 with the detail their size on the screen needs,
// lit as the POV-Ray scene is, the polar axis (the file's z) up. Each kind's
// solids go in groups of neighbours in the file; each frame, a group out of
// sight is left out and the rest drawn as its nearest solid's size asks:
// spheres ray-cast on screen-facing points or quads, cones as lines below a
// pixel and as frusta of as many segments as their width needs above it,
// plates as two triangles.
'use strict';

(function () {
  const KIND_NAMES = ['spheres', 'cones', 'polygons'];
  const FLOATS = [4, 8, 12]; // per solid: centre and radius; two ends and radii; four corners
  const NARROW_FIELD = (40 * Math.PI) / 180; // the picture's narrower side, as the scene's camera sees
  const BACK = [0.55, -1.0, 0.45]; // from the shape towards the camera, as in the scene
  const KEY_LIGHT = [-1.2, -1.5, 2.2]; // the scene's light, from the shape, at the first view
  const BACKGROUND = [0.97, 0.97, 0.95];
  const GROUP = 1024; // solids per group, the unit of leaving out and of detail
  const POINT_LIMIT = 12; // pixels: a sphere wider than this is drawn on a quad (points clip by their centre)
  const SETTLE_MS = 180; // after the last move, the full-detail frame

  const canvas = document.getElementById('view');
  const loading = document.getElementById('loading');

  function say(text) {
    loading.textContent = text;
    loading.hidden = false;
  }

  function fail(text) {
    say(text);
    loading.classList.add('failed');
    document.body.dataset.state = 'failed';
    console.error(text);
  }

  const nextFrame = () => new Promise((resolve) => setTimeout(resolve, 0));

  // --- the data ---

  const BASE64 = new Uint8Array(128);
  for (let i = 0; i < 64; ++i) {
    BASE64['ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'.charCodeAt(i)] = i;
  }

  function decodedLength(text) {
    const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
    return (text.length / 4) * 3 - padding;
  }

  // Decodes text's base64 into bytes from at; returns the end.
  function decodeInto(text, bytes, at) {
    const length = decodedLength(text);
    if (bytes.setFromBase64) return at + bytes.subarray(at, at + length).setFromBase64(text).written;
    const n = text.length - (text.endsWith('=') ? 4 : 0);
    let i = 0;
    for (; i < n; i += 4) {
      const v =
        (BASE64[text.charCodeAt(i)] << 18) |
        (BASE64[text.charCodeAt(i + 1)] << 12) |
        (BASE64[text.charCodeAt(i + 2)] << 6) |
        BASE64[text.charCodeAt(i + 3)];
      bytes[at++] = v >> 16;
      bytes[at++] = (v >> 8) & 255;
      bytes[at++] = v & 255;
    }
    if (i < text.length) {
      const v = (BASE64[text.charCodeAt(i)] << 18) | (BASE64[text.charCodeAt(i + 1)] << 12) |
        (text[i + 2] === '=' ? 0 : BASE64[text.charCodeAt(i + 2)] << 6);
      bytes[at++] = v >> 16;
      if (text[i + 2] !== '=') bytes[at++] = (v >> 8) & 255;
    }
    return at;
  }

  // Each kind's solids as one Float32Array, the elements removed as they are read.
  async function readSolids(counts) {
    const chunks = [[], [], []];
    for (const element of document.querySelectorAll('script[type="application/x-orbiform"]')) {
      chunks[KIND_NAMES.indexOf(element.dataset.kind)].push(element);
    }
    const solids = [];
    for (let k = 0; k < 3; ++k) {
      let bytes = 0;
      for (const element of chunks[k]) bytes += decodedLength(element.textContent);
      const floats = new Float32Array(bytes / 4);
      const view = new Uint8Array(floats.buffer);
      let at = 0, since = 0;
      for (const element of chunks[k]) {
        const text = element.textContent;
        at = decodeInto(text, view, at);
        element.remove();
        since += text.length;
        if (since > 16e6) {
          since = 0;
          say(`Reading the ${KIND_NAMES[k]}: ${Math.round((100 * at) / Math.max(bytes, 1))}%`);
          await nextFrame();
        }
      }
      if (floats.length !== counts[k] * FLOATS[k]) throw new Error(`the page's ${KIND_NAMES[k]} are incomplete`);
      solids.push(floats);
    }
    return solids;
  }

  // --- the unit frustum, built as the exporter's tessellation builds a cone ---

  // Per vertex: the circle's cosine and sine (0 at a cap's centre), the end (0
  // the base, 1 the apex) and whether it is a cap's. The side's two rims, then
  // each cap's rim and centre, as the exporter lays out a cone.
  function unitFrustum(segments) {
    const n = segments, vertices = [];
    const rim = (t, cap) => {
      for (let j = 0; j < n; ++j) {
        const phi = (2 * Math.PI * j) / n;
        vertices.push(Math.cos(phi), Math.sin(phi), t, cap);
      }
    };
    rim(0, 0);
    rim(1, 0);
    rim(0, 1);
    vertices.push(0, 0, 0, 1);
    rim(1, 1);
    vertices.push(0, 0, 1, 1);
    const indices = [];
    for (let j = 0; j < n; ++j) {
      const k = (j + 1) % n;
      indices.push(j, k, n + k, j, n + k, n + j);
    }
    for (let j = 0; j < n; ++j) indices.push(3 * n, 2 * n + ((j + 1) % n), 2 * n + j);
    for (let j = 0; j < n; ++j) indices.push(4 * n + 1, 3 * n + 1 + j, 3 * n + 1 + ((j + 1) % n));
    return { vertices: new Float32Array(vertices), indices: new Uint32Array(indices) };
  }
  // The segments around a cone whose radius is so many pixels: the chord's
  // error under half a pixel, from a few steps so that few frusta are built.
  const SEGMENT_STEPS = [4, 6, 8, 12, 16, 24, 32, 48, 64, 96];
  function segmentsFor(pixels) {
    const wanted = Math.PI * Math.sqrt(Math.max(pixels, 0));
    let step = SEGMENT_STEPS.findIndex((s) => s >= wanted);
    if (step < 0) step = SEGMENT_STEPS.length - 1;
    return SEGMENT_STEPS[step];
  }

  // --- the shaders ---

  const HEADER = '#version 300 es\nprecision highp float;\n';

  // The solids are read from a texture by the vertex's index, not as instances,
  // which a software rasteriser draws one by one: their floats four to a texel,
  // TEXTURE_WIDTH texels to a row.
  const TEXTURE_WIDTH = 4096;
  const FETCH = `
uniform highp sampler2D u_solids;
vec4 texel(int i) { return texelFetch(u_solids, ivec2(i % ${TEXTURE_WIDTH}, i / ${TEXTURE_WIDTH}), 0); }
`;

  // The scene's finish: ambient 0.12, diffuse 0.75, specular 0.35 of roughness
  // 0.02, from a key light and a light of 0.35 at the camera. coverage is the
  // share of the pixel's samples the solid takes (alpha to coverage).
  const SHADE = `
uniform vec3 u_colour;
uniform vec3 u_light;
// The 50th power by squaring: a software rasteriser's pow is a logarithm and an
// exponential, and this runs for every fragment of every sphere, hidden or not.
float highlight(vec3 n, vec3 toward, vec3 view) {
  float x = max(dot(n, normalize(toward + view)), 0.0);
  float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
  return x16 * x16 * x16 * x2;
}
vec4 shade(vec3 n, vec3 position, float coverage) {
  vec3 view = normalize(-position);
  float key = max(dot(n, u_light), 0.0);
  float head = max(dot(n, view), 0.0);
  vec3 lit = u_colour * (0.12 + 0.75 * (key + 0.35 * head));
  lit += vec3(0.35 * (key > 0.0 ? highlight(n, u_light, view) : 0.0) + 0.35 * 0.35 * highlight(n, view, view));
  return vec4(pow(min(lit, vec3(1.0)), vec3(1.0 / 2.2)), coverage);
}
// A solid below a pixel: the mean of its lit side, as four normals 48 degrees
// off the eye's direction (where the side seen from the eye has its mean slope).
vec4 shadeSmall(vec3 position, float coverage) {
  vec3 view = normalize(-position);
  vec3 x = normalize(cross(abs(view.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), view));
  vec3 y = cross(view, x);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 4; ++i) {
    vec3 across = i < 2 ? x * float(2 * i - 1) : y * float(2 * i - 5);
    sum += shade(normalize(0.67 * view + 0.74 * across), position, coverage);
  }
  return sum / 4.0;
}
`;

  const MESH_FRAGMENT = `${HEADER}${SHADE}
in vec3 v_normal;
in vec3 v_position;
in float v_coverage;
uniform bool u_two_sided;
uniform bool u_small;
out vec4 colour;
void main() {
  vec3 n = normalize(v_normal);
  if (u_two_sided && !gl_FrontFacing) n = -n;
  colour = u_small ? shadeSmall(v_position, v_coverage) : shade(n, v_position, v_coverage);
}`;

  // A sphere as one point: its centre and radius in the eye's space for the
  // fragments, a square wide enough for its outline (wider off the axis). Below a
  // pixel, one pixel with the sphere's share of it.
  const SPHERE_POINT = `${HEADER}
layout(location = 0) in vec4 a_sphere;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform float u_focal;
uniform float u_point_limit;
flat out vec4 v_sphere;
flat out float v_coverage;
void main() {
  vec3 c = (u_view * vec4(a_sphere.xyz, 1.0)).xyz;
  float r = a_sphere.w, d = length(c);
  v_sphere = vec4(c, r);
  gl_Position = u_projection * vec4(c, 1.0);
  float across = 2.0 * u_focal * r / sqrt(max(d * d - r * r, 1e-30));
  float slant = max(-c.z / d, 0.5);
  gl_PointSize = across < 1.0 ? 1.0 : min(across / (slant * slant) + 2.0, u_point_limit);
  v_coverage = across < 1.0 ? 0.785398 * across * across : -1.0;
}`;

  // A sphere on a quad facing the eye, in the plane through its centre: the
  // tangent cone from the eye meets that plane in a circle of radius reach.
  const SPHERE_QUAD = `${HEADER}
${FETCH}uniform mat4 u_view;
uniform mat4 u_projection;
uniform float u_focal;
flat out vec4 v_sphere;
flat out float v_coverage;
void main() {
  vec4 a_sphere = texel(gl_VertexID / 6);
  int corner = int[6](0, 1, 2, 2, 1, 3)[gl_VertexID % 6];
  vec3 c = (u_view * vec4(a_sphere.xyz, 1.0)).xyz;
  float r = a_sphere.w, d = length(c);
  v_sphere = vec4(c, r);
  v_coverage = -1.0;
  vec3 toward = c / d;
  vec3 side = normalize(cross(toward, abs(toward.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
  vec3 up = cross(side, toward);
  float reach = d > r * 1.0001 ? r * d / sqrt(d * d - r * r) + d / u_focal : 0.0;
  vec2 at = vec2(corner & 1, corner >> 1) * 2.0 - 1.0;
  gl_Position = u_projection * vec4(c + (side * at.x + up * at.y) * reach, 1.0);
}`;

  // Each pixel's ray from the eye against the sphere: the nearer hit, its
  // normal and depth; at the outline, the share of the pixel inside it.
  const SPHERE_FRAGMENT = `${HEADER}${SHADE}
flat in vec4 v_sphere;
flat in float v_coverage;
uniform vec4 u_pixel;
uniform vec2 u_depth;
uniform float u_focal;
out vec4 colour;
void main() {
  vec3 c = v_sphere.xyz;
  float r = v_sphere.w;
  if (v_coverage >= 0.0) {
    gl_FragDepth = gl_FragCoord.z;
    colour = shadeSmall(c, v_coverage);
    return;
  }
  vec3 ray = normalize(vec3((gl_FragCoord.xy * u_pixel.xy - 1.0) * u_pixel.zw, -1.0));
  float along = dot(c, ray);
  vec3 nearest = ray * along - c;
  float miss = length(nearest);
  float edge = clamp((r - miss) * u_focal / (-ray.z * along) + 0.5, 0.0, 1.0);
  if (edge <= 0.0 || along <= 0.0) discard;
  vec3 p = ray * (along - sqrt(max(r * r - miss * miss, 0.0)));
  vec3 n = miss < r ? (p - c) / r : nearest / max(miss, 1e-30);
  gl_FragDepth = 0.5 * (u_depth.x * p.z + u_depth.y) / -p.z + 0.5;
  colour = shade(n, p, edge);
}`;

  // The exporter's frame of a cone: w along it, u and v across, from the same helper axis.
  const CONE_MESH = `${HEADER}
${FETCH}// The unit frustum's corners, triangle by triangle, u_corners of them.
uniform highp sampler2D u_unit;
uniform int u_corners;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec3 v_normal;
out vec3 v_position;
out float v_coverage;
void main() {
  int cone = gl_VertexID / u_corners;
  vec4 a_unit = texelFetch(u_unit, ivec2(gl_VertexID % u_corners, 0), 0);
  vec4 a_base = texel(2 * cone), a_apex = texel(2 * cone + 1);
  vec3 axis = a_apex.xyz - a_base.xyz;
  float height = length(axis);
  vec3 w = axis / height;
  vec3 helper = abs(w.x) < 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
  vec3 u = normalize(cross(helper, w));
  vec3 v = cross(w, u);
  vec3 out_ = u * a_unit.x + v * a_unit.y;
  float t = a_unit.z;
  vec3 world = mix(a_base.xyz, a_apex.xyz, t) + out_ * mix(a_base.w, a_apex.w, t);
  vec3 normal = a_unit.w > 0.5 ? (t < 0.5 ? -w : w) : normalize(out_ * height + w * (a_base.w - a_apex.w));
  vec4 at = u_view * vec4(world, 1.0);
  v_position = at.xyz;
  v_normal = mat3(u_view) * normal;
  v_coverage = 1.0;
  gl_Position = u_projection * at;
}`;

  // A cone narrower than a pixel as a line from end to end (the cone's two
  // ends are a line's two vertices), its width the share of the pixels it takes.
  const CONE_LINE = `${HEADER}
layout(location = 0) in vec4 a_end;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform float u_focal;
out vec3 v_normal;
out vec3 v_position;
out float v_coverage;
void main() {
  vec4 at = u_view * vec4(a_end.xyz, 1.0);
  v_position = at.xyz;
  v_normal = -at.xyz;
  v_coverage = clamp(2.0 * a_end.w * u_focal / max(-at.z, 1e-30), 0.0, 1.0);
  gl_Position = u_projection * at;
}`;

  // Two triangles over four corners (a triangle's last corner twice), with
  // Newell's normal of the outline, as the exporter's plates have.
  const PLATE_MESH = `${HEADER}
${FETCH}uniform mat4 u_view;
uniform mat4 u_projection;
out vec3 v_normal;
out vec3 v_position;
out float v_coverage;
void main() {
  int plate = gl_VertexID / 6;
  vec4 t0 = texel(3 * plate), t1 = texel(3 * plate + 1), t2 = texel(3 * plate + 2);
  vec3 a_c0 = t0.xyz, a_c1 = vec3(t0.w, t1.xy), a_c2 = vec3(t1.zw, t2.x), a_c3 = t2.yzw;
  vec3 c[4] = vec3[4](vec3(0.0), a_c1 - a_c0, a_c2 - a_c0, a_c3 - a_c0);
  vec3 n = vec3(0.0);
  for (int i = 0; i < 4; ++i) {
    vec3 a = c[i], b = c[(i + 1) % 4];
    n += vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, 1.0);
  int corner = int[6](0, 1, 2, 0, 2, 3)[gl_VertexID % 6];
  vec4 at = u_view * vec4(a_c0 + c[corner], 1.0);
  v_position = at.xyz;
  v_normal = mat3(u_view) * n;
  v_coverage = 1.0;
  gl_Position = u_projection * at;
}`;

  function program(gl, vertexSource, fragmentSource) {
    const made = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentSource]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(made, shader);
    }
    gl.linkProgram(made);
    if (!gl.getProgramParameter(made, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(made));
    const uniforms = {};
    for (let i = gl.getProgramParameter(made, gl.ACTIVE_UNIFORMS) - 1; i >= 0; --i) {
      const name = gl.getActiveUniform(made, i).name;
      uniforms[name] = gl.getUniformLocation(made, name);
    }
    return { program: made, uniforms };
  }

  // floats as the rows of an RGBA32F texture TEXTURE_WIDTH texels wide.
  function floatTexture(gl, floats) {
    const rows = Math.max(1, Math.ceil(floats.length / 4 / TEXTURE_WIDTH));
    const texels = new Float32Array(rows * TEXTURE_WIDTH * 4);
    texels.set(floats);
    const made = gl.createTexture();
    gl.activeTexture(gl.TEXTURE0); // the drawing reads units 1 and 2
    gl.bindTexture(gl.TEXTURE_2D, made);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA32F, texels.length / 4 / rows, rows, 0, gl.RGBA, gl.FLOAT, texels);
    return made;
  }

  function buffer(gl, target, data) {
    const made = gl.createBuffer();
    gl.bindBuffer(target, made);
    gl.bufferData(target, data, gl.STATIC_DRAW);
    return made;
  }

  // Points attribute 0 at the vec4s of data from the first's on.
  function pointAt(gl, data, first) {
    gl.bindBuffer(gl.ARRAY_BUFFER, data);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 16, first * 16);
  }

  // --- the groups: neighbours in the file, left out or detailed together ---

  // For every GROUP solids of floats (stride floats each, points at the
  // offsets, radii at radii): the first, the count, the middle of the box of
  // its points, how far its solids reach from it, and its widest radius.
  function groupsOf(floats, stride, points, radii) {
    const groups = [], n = floats.length / stride;
    for (let first = 0; first < n; first += GROUP) {
      const count = Math.min(GROUP, n - first);
      const low = [Infinity, Infinity, Infinity], high = [-Infinity, -Infinity, -Infinity];
      let widest = 0;
      for (let s = first * stride, end = (first + count) * stride; s < end; s += stride) {
        for (const at of points) {
          for (let i = 0; i < 3; ++i) {
            const v = floats[s + at + i];
            if (v < low[i]) low[i] = v;
            if (v > high[i]) high[i] = v;
          }
        }
        for (const at of radii) widest = Math.max(widest, floats[s + at]);
      }
      const middle = [0, 1, 2].map((i) => (low[i] + high[i]) / 2);
      const reach = Math.hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2 + widest;
      groups.push({ first, count, middle, reach, widest });
    }
    return groups;
  }

  // How far each cone reaches out of the spheres centred on its two ends (0
  // when it is wholly inside them, Infinity where an end has no sphere at least
  // as wide): its rim at a point of its axis is as far from an end's centre as
  // the hypotenuse of the distance along and the rim's radius, and is hidden
  // inside whichever sphere takes it. Found from the spheres' centres, exactly
  // as the file gives the ends, in a table of open addressing.
  function reachesOut(spheres, cones) {
    const bits = new Uint32Array(spheres.buffer, spheres.byteOffset, spheres.length);
    const size = 1 << Math.ceil(Math.log2(spheres.length / 2 + 2));
    const table = new Int32Array(size).fill(-1);
    // A coordinate's bits, -0 as 0.
    const key = (b, at) => (b[at] === 0x80000000 ? 0 : b[at]);
    const hash = (b, at) => (Math.imul(key(b, at) ^ Math.imul(key(b, at + 1), 0x9e3779b1) ^
      Math.imul(key(b, at + 2), 0x85ebca77), 0xc2b2ae3d) >>> 0) & (size - 1);
    const same = (a, i, b, j) => key(a, i) === key(b, j) && key(a, i + 1) === key(b, j + 1) &&
      key(a, i + 2) === key(b, j + 2);
    for (let s = 0; s < spheres.length; s += 4) {
      let slot = hash(bits, s);
      while (table[slot] >= 0) slot = (slot + 1) & (size - 1);
      table[slot] = s;
    }
    const coneBits = new Uint32Array(cones.buffer, cones.byteOffset, cones.length);
    // The widest radius of the spheres centred exactly on the cone's end at, or 0.
    const sphereAt = (at) => {
      let widest = 0;
      for (let slot = hash(coneBits, at); table[slot] >= 0; slot = (slot + 1) & (size - 1)) {
        const s = table[slot];
        if (same(bits, s, coneBits, at)) widest = Math.max(widest, spheres[s + 3]);
      }
      return widest;
    };
    const out = new Float32Array(cones.length / 8);
    for (let c = 0; c < out.length; ++c) {
      const at = 8 * c, r0 = cones[at + 3], r1 = cones[at + 7];
      const s0 = sphereAt(at), s1 = sphereAt(at + 4);
      if (s0 < r0 || s1 < r1 || s0 === 0 || s1 === 0) {
        out[c] = Infinity;
        continue;
      }
      const length = Math.hypot(cones[at + 4] - cones[at], cones[at + 5] - cones[at + 1], cones[at + 6] - cones[at + 2]);
      let most = 0;
      for (let i = 0; i <= 16; ++i) {
        const t = i / 16, r = r0 + (r1 - r0) * t;
        most = Math.max(most, Math.min(Math.hypot(t * length, r) - s0, Math.hypot((1 - t) * length, r) - s1));
      }
      // Between the samples the rim can reach out further by no more than this.
      out[c] = Math.max(most, 0) + (length + Math.abs(r1 - r0)) / 32;
    }
    return out;
  }

  // --- small matrix arithmetic, column-major as WebGL takes it ---

  const sub = (a, b) => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
  const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const normalize = (a) => {
    const l = Math.hypot(a[0], a[1], a[2]) || 1;
    return [a[0] / l, a[1] / l, a[2] / l];
  };

  function lookAt(eye, target, up) {
    const z = normalize(sub(eye, target)), x = normalize(cross(up, z)), y = cross(z, x);
    return new Float32Array([
      x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
      -dot(x, eye), -dot(y, eye), -dot(z, eye), 1,
    ]);
  }

  function perspective(fieldY, aspect, near, far) {
    const f = 1 / Math.tan(fieldY / 2), d = near - far;
    return new Float32Array([f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / d, -1, 0, 0, (2 * far * near) / d, 0]);
  }

  // --- the viewer ---

  const paint = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));

  async function start() {
    const shapeElement = document.getElementById('orbiform-shape');
    if (!shapeElement) return fail('This page holds no shape: orbiform-export writes the page with one.');
    const shape = JSON.parse(shapeElement.textContent);
    const counts = KIND_NAMES.map((name) => shape.counts[name]);
    const total = counts[0] + counts[1] + counts[2];
    const pageName = shape.page || 'shape'; // the exporter has titled the page with it
    document.getElementById('shape-name').textContent = shape.name;
    // In a narrow window (a phone held upright) the open panel would stand over the shape.
    const panel = document.getElementById('panel');
    if (window.innerWidth < 600) panel.open = false;
    const listed = KIND_NAMES.map((name, k) => (counts[k] ? `${counts[k].toLocaleString('en-US')} ${name}` : ''))
      .filter((text) => text)
      .join(', ');
    say(total ? `Loading ${listed}\u2026` : 'Loading\u2026');
    await nextFrame();

    const gl = canvas.getContext('webgl2', { antialias: false, preserveDrawingBuffer: true });
    if (!gl) return fail('This browser cannot show the shape: it has no WebGL2.');
    // Marks for a look at the load in a browser's tools: the data read, then drawn.
    performance.mark('orbiform-read');
    const solids = await readSolids(counts);
    performance.mark('orbiform-draw');

    const groups = [
      groupsOf(solids[0], 4, [0], [3]),
      groupsOf(solids[1], 8, [0, 4], [3, 7]),
      groupsOf(solids[2], 12, [0, 3, 6, 9], []),
    ];
    // Each group of cones: the furthest any of its cones reaches out of its spheres.
    const outOfSpheres = reachesOut(solids[0], solids[1]);
    for (const g of groups[1]) {
      g.reachesOut = 0;
      for (let c = g.first; c < g.first + g.count; ++c) g.reachesOut = Math.max(g.reachesOut, outOfSpheres[c]);
    }
    const data = solids.map((floats) => buffer(gl, gl.ARRAY_BUFFER, floats));
    const textures = solids.map((floats) => floatTexture(gl, floats));
    const programs = {
      spherePoints: program(gl, SPHERE_POINT, SPHERE_FRAGMENT),
      sphereQuads: program(gl, SPHERE_QUAD, SPHERE_FRAGMENT),
      coneLines: program(gl, CONE_LINE, MESH_FRAGMENT),
      coneMesh: program(gl, CONE_MESH, MESH_FRAGMENT),
      plates: program(gl, PLATE_MESH, MESH_FRAGMENT),
    };
    const pointLimit = Math.min(POINT_LIMIT, gl.getParameter(gl.ALIASED_POINT_SIZE_RANGE)[1]);
    const vao = gl.createVertexArray();
    const frusta = new Map(); // by segments: the unit frustum's buffers
    function frustum(segments) {
      if (!frusta.has(segments)) {
        const made = unitFrustum(segments);
        const corners = new Float32Array(made.indices.length * 4);
        made.indices.forEach((index, i) => corners.set(made.vertices.subarray(4 * index, 4 * index + 4), 4 * i));
        frusta.set(segments, { texture: floatTexture(gl, corners), count: made.indices.length });
      }
      return frusta.get(segments);
    }
    const visible = [true, true, true];

    // The view: turned about the polar axis (yaw) and tilted towards it (pitch).
    const low = shape.bounds ? shape.bounds[0] : [-1, -1, -1], high = shape.bounds ? shape.bounds[1] : [1, 1, 1];
    const centre = [0, 1, 2].map((i) => (low[i] + high[i]) / 2);
    const radius = Math.max(Math.hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2, 1e-3);
    const camera = { target: centre, distance: 1, yaw: 0, pitch: 0 };
    const eyeOf = (c) => {
      const r = c.distance * Math.cos(c.pitch);
      return [c.target[0] + r * Math.cos(c.yaw), c.target[1] + r * Math.sin(c.yaw),
        c.target[2] + c.distance * Math.sin(c.pitch)];
    };
    const fieldY = () => {
      const aspect = canvas.width / canvas.height;
      return aspect >= 1 ? NARROW_FIELD : 2 * Math.atan(Math.tan(NARROW_FIELD / 2) / aspect);
    };
    function reframe() {
      camera.target = centre.slice();
      // The shape's bounding sphere within the narrower side, with a margin.
      camera.distance = (radius / Math.sin(NARROW_FIELD / 2)) * 1.05;
      camera.yaw = Math.atan2(BACK[1], BACK[0]);
      camera.pitch = Math.atan2(BACK[2], Math.hypot(BACK[0], BACK[1]));
      redraw(false);
    }
    // The frames: the full picture's job (a later one gives it up), whether one
    // was shown, a frame asked for, the view moving, the wait for it to stand,
    // the scale of a moving frame's sides and the time of the last full frame.
    let job = 0, drawn = false, pending = false, moving = false, settle = 0, scale = 1, fullFrame = 0;
    // The key light turns with the camera, from where it stands at the first view.
    reframe();
    const first = lookAt(eyeOf(camera), camera.target, [0, 0, 1]);
    const light = normalize([0, 1, 2].map((i) =>
      first[i] * KEY_LIGHT[0] + first[4 + i] * KEY_LIGHT[1] + first[8 + i] * KEY_LIGHT[2]));

    // What each group of a kind is drawn as in this view ('lines', 'points',
    // 'quads', a count of segments, 'mesh', or left out when out of sight), as
    // runs of neighbouring groups drawn alike: [how, first, count].
    function plan(k, view, projection, focal) {
      const runs = [];
      let hidden = 0;
      const fx = projection[0], fy = projection[5];
      const sideX = Math.hypot(fx, 1), sideY = Math.hypot(fy, 1);
      for (const g of groups[k]) {
        const [mx, my, mz] = g.middle;
        const x = view[0] * mx + view[4] * my + view[8] * mz + view[12];
        const y = view[1] * mx + view[5] * my + view[9] * mz + view[13];
        const z = view[2] * mx + view[6] * my + view[10] * mz + view[14];
        const r = g.reach;
        if (z - r > 0 || (fx * Math.abs(x) + z) / sideX > r || (fy * Math.abs(y) + z) / sideY > r) continue;
        // The widest solid as if it stood at the group's nearest point.
        const nearest = Math.hypot(x, y, z) - r;
        const pixels = nearest > g.widest ? (g.widest * focal) / nearest : Infinity;
        // Cones that reach out of the spheres at their ends by less than half a pixel are not seen.
        if (k === 1 && visible[0] && nearest > 0 && (g.reachesOut * focal) / nearest < 0.5) {
          hidden += g.count;
          continue;
        }
        let how = 'mesh';
        if (k === 0) how = 2 * pixels <= pointLimit ? 'points' : 'quads';
        else if (k === 1) how = 2 * pixels < 1 ? 'lines' : segmentsFor(pixels);
        const last = runs[runs.length - 1];
        if (last && last[0] === how && last[1] + last[2] === g.first) last[2] += g.count;
        else runs.push([how, g.first, g.count]);
      }
      runs.hidden = hidden;
      return runs;
    }

    function use(p, k, frame) {
      const u = p.uniforms;
      gl.useProgram(p.program);
      gl.uniformMatrix4fv(u.u_view, false, frame.view);
      gl.uniformMatrix4fv(u.u_projection, false, frame.projection);
      gl.uniform3fv(u.u_colour, shape.colours[k]);
      gl.uniform3fv(u.u_light, light);
      if (u.u_two_sided) gl.uniform1i(u.u_two_sided, k === 2 ? 1 : 0);
      if (u.u_small) gl.uniform1i(u.u_small, p === programs.coneLines ? 1 : 0);
      if (u.u_focal) gl.uniform1f(u.u_focal, frame.focal);
      if (u.u_point_limit) gl.uniform1f(u.u_point_limit, pointLimit);
      if (u.u_pixel) {
        gl.uniform4f(u.u_pixel, 2 / frame.width, 2 / frame.height, 1 / frame.projection[0], 1 / frame.projection[5]);
      }
      if (u.u_depth) gl.uniform2f(u.u_depth, frame.projection[10], frame.projection[14]);
      if (u.u_solids) {
        gl.activeTexture(gl.TEXTURE1);
        gl.bindTexture(gl.TEXTURE_2D, textures[k]);
        gl.uniform1i(u.u_solids, 1);
      }
    }

    // Draws solids first to first + count of kind k as how says.
    function drawRun(frame, k, how, first, count) {
      const detail = frame.detail;
      // Spheres and cones are closed and face outward; a plate shows both sides.
      if (k === 2) gl.disable(gl.CULL_FACE);
      else gl.enable(gl.CULL_FACE);
      if (how === 'points') {
        use(programs.spherePoints, k, frame);
        detail.points += count;
        pointAt(gl, data[0], first);
        gl.drawArrays(gl.POINTS, 0, count);
      } else if (how === 'quads') {
        use(programs.sphereQuads, k, frame);
        detail.quads += count;
        gl.drawArrays(gl.TRIANGLES, 6 * first, 6 * count);
      } else if (how === 'lines') {
        use(programs.coneLines, k, frame);
        detail.lines += count;
        pointAt(gl, data[1], 2 * first);
        gl.drawArrays(gl.LINES, 0, 2 * count);
      } else if (k === 1) {
        use(programs.coneMesh, k, frame);
        detail.frusta += count;
        detail.fewest = Math.min(detail.fewest, how);
        detail.most = Math.max(detail.most, how);
        const unit = frustum(how);
        gl.activeTexture(gl.TEXTURE2);
        gl.bindTexture(gl.TEXTURE_2D, unit.texture);
        gl.uniform1i(programs.coneMesh.uniforms.u_unit, 2);
        gl.uniform1i(programs.coneMesh.uniforms.u_corners, unit.count);
        gl.drawArrays(gl.TRIANGLES, unit.count * first, unit.count * count);
      } else {
        use(programs.plates, k, frame);
        detail.plates += count;
        gl.drawArrays(gl.TRIANGLES, 6 * first, 6 * count);
      }
      gl.disableVertexAttribArray(0);
    }

    // The pictures are drawn off the screen and then shown whole: in full with
    // multisampling, or while the view moves with fewer pixels (scale of each
    // side) that are then stretched over the canvas.
    const samples = Math.min(4, gl.getParameter(gl.MAX_SAMPLES));
    const targets = new Map(); // by whether multisampled: { framebuffer, storage, width, height }
    function target(width, height, multisampled) {
      let made = targets.get(multisampled);
      if (made && made.width === width && made.height === height) return made.framebuffer;
      if (made) {
        gl.deleteFramebuffer(made.framebuffer);
        for (const storage of made.storage) gl.deleteRenderbuffer(storage);
      }
      made = { framebuffer: gl.createFramebuffer(), storage: [], width, height };
      gl.bindFramebuffer(gl.FRAMEBUFFER, made.framebuffer);
      for (const [format, attachment] of [[gl.RGBA8, gl.COLOR_ATTACHMENT0], [gl.DEPTH_COMPONENT24, gl.DEPTH_ATTACHMENT]]) {
        const storage = gl.createRenderbuffer();
        gl.bindRenderbuffer(gl.RENDERBUFFER, storage);
        gl.renderbufferStorageMultisample(gl.RENDERBUFFER, multisampled ? samples : 0, format, width, height);
        gl.framebufferRenderbuffer(gl.FRAMEBUFFER, attachment, gl.RENDERBUFFER, storage);
        made.storage.push(storage);
      }
      targets.set(multisampled, made);
      return made.framebuffer;
    }

    // A frame's view and its work: the runs of every kind in sight, in pieces
    // of at most PIECE solids, so that a long frame can be drawn over many tasks.
    const PIECE = 32768;
    function begin(scale) {
      const shown = [Math.max(1, Math.round(canvas.clientWidth * devicePixelRatio)),
        Math.max(1, Math.round(canvas.clientHeight * devicePixelRatio))];
      if (canvas.width !== shown[0] || canvas.height !== shown[1]) [canvas.width, canvas.height] = shown;
      const width = Math.max(1, Math.round(shown[0] * scale)), height = Math.max(1, Math.round(shown[1] * scale));
      const eye = eyeOf(camera);
      const reach = Math.hypot(...sub(eye, centre));
      const far = reach + radius * 1.1;
      const near = Math.max(reach - radius * 1.1, far * 1e-4);
      const view = lookAt(eye, camera.target, [0, 0, 1]);
      const projection = perspective(fieldY(), width / height, near, far);
      const focal = (projection[5] * height) / 2; // pixels per unit across, a unit away
      const detail = { quads: 0, points: 0, lines: 0, frusta: 0, fewest: Infinity, most: 0, plates: 0, inside: 0 };
      const frame = { shown, width, height, view, projection, focal, detail, work: [], solids: 0 };
      for (let k = 0; k < 3; ++k) {
        if (!visible[k] || counts[k] === 0) continue;
        const runs = plan(k, view, projection, focal);
        detail.inside += runs.hidden;
        for (const [how, start, count] of runs) {
          for (let at = start; at < start + count; at += PIECE) {
            frame.work.push([k, how, at, Math.min(PIECE, start + count - at)]);
            frame.solids += Math.min(PIECE, start + count - at);
          }
        }
      }
      frame.target = target(width, height, scale === 1 && samples > 0);
      gl.bindFramebuffer(gl.FRAMEBUFFER, frame.target);
      gl.viewport(0, 0, width, height);
      const background = BACKGROUND.map((c) => Math.pow(c, 1 / 2.2));
      gl.clearColor(background[0], background[1], background[2], 1);
      gl.colorMask(true, true, true, true);
      gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
      // The picture stays opaque where coverage blends a solid's samples in.
      gl.colorMask(true, true, true, false);
      gl.enable(gl.DEPTH_TEST);
      gl.enable(gl.SAMPLE_ALPHA_TO_COVERAGE);
      gl.bindVertexArray(vao);
      return frame;
    }

    function show(frame) {
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, frame.target);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
      gl.blitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.shown[0], frame.shown[1],
        gl.COLOR_BUFFER_BIT, frame.width === frame.shown[0] ? gl.NEAREST : gl.LINEAR);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    }

    // Resolves once the drawing asked for so far has ended, the page free meanwhile.
    function finished() {
      const fence = gl.fenceSync(gl.SYNC_GPU_COMMANDS_COMPLETE, 0);
      gl.flush();
      return new Promise((resolve) => {
        const poll = () => {
          if (gl.getSyncParameter(fence, gl.SYNC_STATUS) !== gl.SIGNALED) return setTimeout(poll, 2);
          gl.deleteSync(fence);
          resolve(performance.now());
        };
        setTimeout(poll, 0);
      });
    }

    // The full picture, over as many tasks as it takes (each of about a fifth
    // of a second), so that the page answers while it is drawn; given up when
    // the view moves on. True when it was shown.
    async function refine() {
      const mine = ++job;
      const frame = begin(1);
      const started = performance.now();
      let done = 0, perSolid = 0;
      for (let i = 0; i < frame.work.length;) {
        const sliceStart = performance.now();
        let solids = 0;
        const budget = perSolid > 0 ? 200 / perSolid : 65536;
        gl.bindFramebuffer(gl.FRAMEBUFFER, frame.target);
        gl.bindVertexArray(vao);
        while (i < frame.work.length && solids < budget) {
          const [k, how, at, count] = frame.work[i++];
          drawRun(frame, k, how, at, count);
          solids += count;
        }
        gl.bindVertexArray(null);
        // The last piece is shown in the same task, so that a short frame
        // reaches the screen as soon as a frame drawn at once would.
        if (i === frame.work.length) show(frame);
        const ended = await finished();
        if (job !== mine) return false;
        done += solids;
        perSolid = (ended - sliceStart) / Math.max(solids, 1);
        if (!drawn && ended - started > 400) {
          say(`Drawing ${listed}: ${Math.floor((100 * done) / Math.max(frame.solids, 1))}%`);
        }
      }
      if (frame.work.length === 0) {
        show(frame);
        await finished();
        if (job !== mine) return false;
      }
      fullFrame = performance.now() - started;
      describe(frame.detail);
      return true;
    }

    // A frame while the view moves: as many pixels as keep it near MOVING_MS.
    const MOVING_MS = 60;
    function glance() {
      ++job;
      if (fullFrame > 0 && scale === 1) scale = Math.min(1, Math.max(1 / 8, Math.sqrt(MOVING_MS / fullFrame)));
      const started = performance.now();
      const frame = begin(scale);
      for (const [k, how, at, count] of frame.work) drawRun(frame, k, how, at, count);
      show(frame);
      gl.bindVertexArray(null);
      finished().then((ended) => {
        const took = ended - started;
        scale = Math.min(1, Math.max(1 / 8, scale * Math.min(1.25, Math.max(0.5, Math.sqrt(MOVING_MS / took)))));
      });
    }

    // Asks for a frame: a glance while the view moves, then the full picture
    // once it has stood still for SETTLE_MS with no button held.
    function redraw(coarse) {
      if (!drawn) return;
      moving = coarse;
      clearTimeout(settle);
      if (!pending) {
        pending = true;
        requestAnimationFrame(() => {
          pending = false;
          if (moving) glance();
          else refine();
        });
      }
      if (coarse) settle = setTimeout(stand, SETTLE_MS);
    }
    function stand() {
      if (pointers.size > 0) return;
      moving = false;
      redraw(false);
    }

    // What the last full frame drew, for the panel and for tests (data-detail,
    // and data-pictures, the count of full frames shown).
    let pictures = 0;
    function describe(d) {
      document.body.dataset.pictures = ++pictures;
      const parts = [];
      if (d.quads + d.points) parts.push(`spheres ray-cast, ${d.quads} on quads and ${d.points} on points`);
      if (d.frusta) parts.push(`${d.frusta} cones as frusta of ${d.fewest}-${d.most} segments`);
      if (d.lines) parts.push(`${d.lines} cones as lines`);
      if (d.inside) parts.push(`${d.inside} cones left out, within half a pixel of their spheres`);
      if (d.plates) parts.push(`${d.plates} plates`);
      const text = parts.length ? `Drawn by their size on the screen: ${parts.join('; ')}.` : 'Nothing in sight.';
      document.getElementById('drawn').textContent = total ? text : 'The shape has no solids.';
      document.body.dataset.detail = JSON.stringify(d);
    }

    // The first picture, whole before the page says it is ready.
    say(total ? `Drawing ${listed}\u2026` : 'Drawing\u2026');
    await paint();
    await refine();
    drawn = true;
    loading.hidden = true;
    requestAnimationFrame(() => {
      window.orbiformFirstFrame = performance.now();
      document.body.dataset.state = 'ready';
    });

    // --- the panel ---
    const kinds = document.getElementById('kinds');
    KIND_NAMES.forEach((name, k) => {
      const row = kinds.insertRow();
      const toggle = document.createElement('input');
      toggle.type = 'checkbox';
      toggle.checked = true;
      toggle.disabled = counts[k] === 0;
      toggle.dataset.kind = name;
      toggle.id = `show-${name}`;
      toggle.addEventListener('change', () => {
        visible[k] = toggle.checked;
        redraw(false);
      });
      const label = document.createElement('label');
      label.htmlFor = toggle.id;
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = `rgb(${shape.colours[k].map((c) => Math.round(255 * Math.pow(c, 1 / 2.2))).join(',')})`;
      label.append(swatch, name);
      row.insertCell().append(toggle, label);
      const count = row.insertCell();
      count.className = 'count';
      count.textContent = counts[k].toLocaleString('en-US');
    });
    const answers = document.getElementById('answers');
    for (const [name, value] of shape.answers) {
      const row = answers.insertRow();
      row.insertCell().textContent = name.toLowerCase();
      row.insertCell().textContent = value;
    }
    if (shape.answers.length === 0) document.getElementById('answers-box').hidden = true;
    document.getElementById('frame').addEventListener('click', reframe);
    document.getElementById('save').addEventListener('click', () => {
      refine().then(() => canvas.toBlob((blob) => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = `${pageName}.png`;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      }, 'image/png'));
    });

    // --- turning, moving and zooming ---
    const pointers = new Map();
    let panning = false;
    const worldPerPixel = () => (2 * camera.distance * Math.tan(fieldY() / 2)) / canvas.clientHeight;
    function pan(dx, dy) {
      const view = lookAt(eyeOf(camera), camera.target, [0, 0, 1]);
      const s = worldPerPixel();
      for (let i = 0; i < 3; ++i) camera.target[i] += (-dx * view[4 * i] + dy * view[4 * i + 1]) * s;
    }
    function zoom(factor) {
      camera.distance = Math.min(Math.max(camera.distance * factor, radius * 1e-3), radius * 1e3);
    }
    canvas.addEventListener('pointerdown', (event) => {
      canvas.setPointerCapture(event.pointerId);
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      panning = event.button === 2 || event.shiftKey || event.ctrlKey;
    });
    canvas.addEventListener('pointermove', (event) => {
      const was = pointers.get(event.pointerId);
      if (!was) return;
      const now = { x: event.clientX, y: event.clientY };
      if (pointers.size === 1) {
        const dx = now.x - was.x, dy = now.y - was.y;
        if (panning) {
          pan(dx, dy);
        } else {
          camera.yaw -= dx * 0.008;
          camera.pitch = Math.min(Math.max(camera.pitch + dy * 0.008, -1.55), 1.55);
        }
      } else if (pointers.size === 2) {
        const other = [...pointers].find(([id]) => id !== event.pointerId)[1];
        pan((now.x - was.x) / 2, (now.y - was.y) / 2);
        const before = Math.hypot(was.x - other.x, was.y - other.y);
        const after = Math.hypot(now.x - other.x, now.y - other.y);
        if (before > 0 && after > 0) zoom(before / after);
      }
      pointers.set(event.pointerId, now);
      redraw(true);
    });
    const release = (event) => {
      pointers.delete(event.pointerId);
      if (moving && pointers.size === 0) {
        clearTimeout(settle);
        settle = setTimeout(stand, SETTLE_MS);
      }
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      const lines = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
      zoom(Math.exp(event.deltaY * lines * 0.0015));
      redraw(true);
    }, { passive: false });
    canvas.addEventListener('dblclick', reframe);
    window.addEventListener('keydown', (event) => {
      if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
      if (event.key === 'f' || event.key === 'F' || event.key === 'Home') reframe();
    });
    window.addEventListener('resize', () => redraw(false));
  }

  start().catch((error) => fail(`The shape could not be shown: ${error.message}`));
})();
