// The table of templates (filled as content lands).
namespace trubelix::content {}
